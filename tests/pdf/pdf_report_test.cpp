// The PDF report read back with poppler's tools: its Greek text, figures and
// verdicts, the page (A4, fonts embedded), the page count of a long table
// with its header repeated, the decision, the snooping's steps, every
// model, and the writes that fail.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "adjust/Snooping.h"
#include "output/AnalysisLines.h"
#include "pdf/PdfModule.h"
#include "pdf/PdfTexts.h"
#include "tests/pdf/PdfTesting.h"
#include "tests/support/ControlFiles.h"

namespace coordconv {
namespace {

namespace texts = pdf_texts;
using testing::InputOf;
using testing::OpenFit;
using testing::PdfInfo;
using testing::PdfText;
using testing::SourcePath;
using testing::Squeezed;

const QString kFarPoint = SourcePath(QStringLiteral("examples/far-point.txt"));

class PdfReport : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString Path(const QString& name) const { return dir_.filePath(name); }
  // Writes the report and fails the test when it is not written.
  QString Written(const PdfReportInput& in, const QString& name) {
    const QString path = Path(name);
    const Expected<void, QString> written = WritePdf(in, path);
    EXPECT_TRUE(written) << (written ? std::string() : written.error().toStdString());
    return path;
  }
  QTemporaryDir dir_;
};

// The line of `lines` that begins with `start` (blanks squeezed), or empty.
QString LineStarting(const QStringList& lines, const QString& start) {
  for (const QString& l : lines)
    if (l.startsWith(start)) return l;
  return {};
}

// The far-point example (tests/cases/far-point-similarity.case): 500 is the
// suspect of the similarity. The report carries its Greek text, the figures
// of the panel and the table's row of every control point.
TEST_F(PdfReport, FarPointReadsBackWithItsFiguresAndVerdict) {
  const auto fit = OpenFit(kFarPoint, Model::Similarity);
  ASSERT_TRUE(fit->open);
  const Solution& a = *fit->session.Current();
  const QString pdf = Written(InputOf(fit->session), QStringLiteral("far.pdf"));
  const QString text = PdfText(pdf);
  const QStringList lines = Squeezed(text);

  EXPECT_TRUE(text.contains(texts::Title()));
  EXPECT_TRUE(text.contains(QStringLiteral("Δίκτυο με ένα μακρινό σημείο ελέγχου")));
  EXPECT_TRUE(text.contains(QStringLiteral("Αρχείο εισόδου: far-point.txt")));
  EXPECT_TRUE(text.contains(QStringLiteral("Ημερομηνία: 17/05/2024")));
  EXPECT_TRUE(text.contains(QStringLiteral("Μετασχηματισμός: Μετασχηματισμός ομοιότητας")));
  EXPECT_TRUE(text.contains(texts::Accepted()));
  // r and σ0 as the panel's first line writes them.
  const QString first = AnalysisText(AnalysisLines(a, u'.')).front().simplified();
  ASSERT_TRUE(first.startsWith(QStringLiteral("Βαθμοί ελευθερίας r = 24 σ0 = ")))
      << first.toStdString();
  EXPECT_TRUE(lines.contains(first)) << first.toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("Ύποπτο σημείο: 500 (πιθανό χονδροειδές σφάλμα)")));
  EXPECT_TRUE(text.contains(QStringLiteral("Συντελεστής κλίμακας m = ")));
  EXPECT_TRUE(text.contains(QStringLiteral("Γωνία στροφής θ = ")));
  EXPECT_TRUE(text.contains(QStringLiteral("Σύγκριση μοντέλων (έλεγχος F):")));
  EXPECT_TRUE(text.contains(texts::AppendixHeading()));

  // One row per control point, in file order, with its coordinates; the
  // suspect's row says so.
  qsizetype at = text.indexOf(texts::ControlPointsHeading());
  ASSERT_GE(at, 0);
  for (const ControlPair& c : fit->session.Block().control) {
    const QString row = LineStarting(lines, QString::number(c.id) + u' ');
    EXPECT_TRUE(row.contains(FixedNumber(c.X, 3, u'.') + u' ' + FixedNumber(c.Y, 3, u'.')))
        << c.id << ": " << row.toStdString();
    const qsizetype next = text.indexOf(u'\n' + QString::number(c.id) + u' ', at);
    EXPECT_GT(next, at) << c.id << " after the one before it";
    at = next;
  }
  EXPECT_TRUE(
      LineStarting(lines, QStringLiteral("500 ")).endsWith(QStringLiteral("ελέγχου, ύποπτο")));
  // The new points, transformed as the report writes them.
  for (const NewPointAnalysis& p : a.newPoints)
    EXPECT_FALSE(LineStarting(lines, QString::number(p.id) + u' ').isEmpty()) << p.id;
  EXPECT_TRUE(
      text.contains(QStringLiteral("Νέα σημεία εκτός της περιοχής των σημείων ελέγχου: 2 από 3")));
}

TEST_F(PdfReport, IsA4WithItsFontsEmbeddedAndNumberedPages) {
  const auto fit = OpenFit(kFarPoint, Model::Affine);
  ASSERT_TRUE(fit->open);
  const QString pdf = Written(InputOf(fit->session), QStringLiteral("far.pdf"));
  // 210 x 297 mm = 595.28 x 841.89 points; pdfinfo names it.
  EXPECT_TRUE(PdfInfo(pdf, QStringLiteral("Page size")).endsWith(QStringLiteral("(A4)")))
      << PdfInfo(pdf, QStringLiteral("Page size")).toStdString();
  const int pages = PdfInfo(pdf, QStringLiteral("Pages")).toInt();
  ASSERT_GE(pages, 3);
  for (int k = 1; k <= pages; ++k)
    EXPECT_TRUE(PdfText(pdf, k, k).contains(texts::PageOf(k, pages))) << k;
  // Every font embedded: the columns "emb sub uni" of each row.
  const QStringList fonts =
      testing::Poppler(QStringLiteral("pdffonts"), {pdf}).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_GT(fonts.size(), 2) << "a header, a rule and at least one font";
  for (qsizetype k = 2; k < fonts.size(); ++k) {
    const QStringList columns = fonts[k].split(u' ', Qt::SkipEmptyParts);
    ASSERT_GE(columns.size(), 5) << fonts[k].toStdString();
    EXPECT_EQ(columns[columns.size() - 5], QStringLiteral("yes"))
        << "embedded: " << fonts[k].toStdString();
  }
  EXPECT_TRUE(fonts.join(u'\n').contains(QStringLiteral("DejaVuSans")));
}

// 149 control points (tests/support/ControlFiles.h), the similarity, no new
// points. The layout's fixed heights (pdf/PdfReport.cpp): the body is
// 297 - 28 - 28 = 241 mm, a table row 3.8 mm, a heading 9 mm. Page 1 holds
// the summary alone; the control points start page 2 with their heading
// and header: 9 + 3.8 + 60 x 3.8 = 240.8 mm, 60 rows; a page that goes on
// repeats the header, 3.8 + 62 x 3.8 = 239.4 mm, 62 rows; 149 = 60 + 62 +
// 27. Page 4 ends the table (106.4 mm) and holds the notes and sections
// 4 to 6 (some 130 mm), which leave less than the 9 + 115 mm that the
// picture needs with its heading: the picture and the new points on page
// 5, the definitions on page 6. Six pages.
TEST_F(PdfReport, APageCountThatFollowsFromTheRowsAndARepeatedHeader) {
  ASSERT_TRUE(testing::WriteBytes(Path(QStringLiteral("many.txt")), testing::ManyPointsFile(149)));
  const auto fit = OpenFit(Path(QStringLiteral("many.txt")), Model::Similarity);
  ASSERT_TRUE(fit->open);
  const PdfReportInput in = InputOf(fit->session);
  const QString pdf = Written(in, QStringLiteral("many.pdf"));
  EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("6"));
  EXPECT_EQ(ComposePdf(in).pages, 6);
  // The control points follow the fit on the first page.
  const int rows[] = {24, 62, 62, 1, 0, 0};
  const QRegularExpression row(QStringLiteral("^\\d+ \\d+\\.\\d{3} .* ελέγχου$"));
  for (int page = 1; page <= 6; ++page) {
    const QStringList lines = Squeezed(PdfText(pdf, page, page));
    int count = 0;
    for (const QString& l : lines)
      if (row.match(l).hasMatch()) ++count;
    EXPECT_EQ(count, rows[page - 1]) << "page " << page;
    if (count > 0) {
      EXPECT_FALSE(LineStarting(lines, QStringLiteral("Σημείο X Y x y vX vY r_x r_y τ_x τ_y Ρόλος"))
                       .isEmpty())
          << "the header on page " << page;
    }
  }
  EXPECT_TRUE(PdfText(pdf, 5, 5).contains(texts::PictureHeading()));
  EXPECT_TRUE(PdfText(pdf, 6, 6).contains(texts::AppendixHeading()));
}

// The decision on the first page, the numbers with the separator given, the
// roles of points out of the fit, and the data snooping's steps.
TEST_F(PdfReport, RejectedWithACommaAndTheRolesOutOfTheFit) {
  const auto fit =
      OpenFit(kFarPoint, Model::Similarity, {{105, Role::Check}, {108, Role::Excluded}});
  ASSERT_TRUE(fit->open);
  const QString pdf = Written(InputOf(fit->session, false, u','), QStringLiteral("rejected.pdf"));
  const QString page1 = PdfText(pdf, 1, 1);
  EXPECT_TRUE(page1.contains(texts::Rejected()));
  EXPECT_FALSE(page1.contains(QStringLiteral("δεκτή")));
  const QStringList lines = Squeezed(PdfText(pdf));
  EXPECT_TRUE(LineStarting(lines, QStringLiteral("105 481250,000 4203120,000 1517,725 2242,681 "))
                  .endsWith(QStringLiteral("έλεγχος ακρίβειας")));
  EXPECT_EQ(LineStarting(lines, QStringLiteral("108 ")),
            QStringLiteral("108 481292,000 4203138,000 1552,538 2272,284 εκτός"));
  EXPECT_FALSE(LineStarting(lines, QStringLiteral("Έλεγχος ακρίβειας: 1 σημείο RMS απόκλισης = 0,"))
                   .isEmpty());
  EXPECT_TRUE(lines.contains(texts::RejectedNewPoints()));
  EXPECT_TRUE(LineStarting(lines, QStringLiteral("900 ")).isEmpty()) << "no new point listed";
}

TEST_F(PdfReport, TheSnoopingsSteps) {
  const auto fit = OpenFit(kFarPoint, Model::Similarity);
  ASSERT_TRUE(fit->open);
  const Expected<Snooping, SnoopRefusal> snooped = fit->session.Snoop();
  ASSERT_TRUE(snooped.has_value());
  ASSERT_FALSE(snooped->removed.empty());
  EXPECT_EQ(snooped->removed.front().id, 500);
  PdfReportInput in = InputOf(fit->session);
  in.snooping = &*snooped;
  const QStringList lines = Squeezed(PdfText(Written(in, QStringLiteral("snooped.pdf"))));
  EXPECT_TRUE(lines.contains(texts::SnoopingSteps()));
  EXPECT_FALSE(LineStarting(lines, QStringLiteral("Εκτός το σημείο 500: |τ| = ")).isEmpty());
  EXPECT_TRUE(lines.contains(QStringLiteral("Εκτός τώρα: 500")));
  EXPECT_TRUE(LineStarting(lines, QStringLiteral("500 ")).endsWith(QStringLiteral("εκτός")));
}

// Every model: its name, its coefficients by name, the lines that are its
// own; and with a-priori σ, Baarda's w and the global test.
TEST_F(PdfReport, EveryModelWithItsOwnLines) {
  struct Case {
    Model model;
    std::vector<const char16_t*> texts;
  };
  const Case cases[] = {
      {Model::Rigid, {u"Στερεός μετασχηματισμός", u"Γωνία στροφής θ", u"B2 = −A3 = sin θ"}},
      {Model::Similarity, {u"Συντελεστής κλίμακας m", u"B4 "}},
      {Model::Affine, {u"Αφινικός μετασχηματισμός", u"B3 "}},
      {Model::Bilinear, {u"A4·x·y", u"B4 "}},
      {Model::Projective, {u"(1 + C1·x + C2·y)", u"C2 "}},
      {Model::Polynomial2, {u"A6·u·v", u"B6 ", u"x0 "}},
      {Model::Polynomial3, {u"A10·u·v²", u"B10 ", u"s "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(PropertiesOf(c.model).batchName.data());
    const auto fit = OpenFit(kFarPoint, c.model);
    ASSERT_TRUE(fit->open);
    ASSERT_TRUE(fit->session.Current().has_value());
    const QString text = PdfText(Written(InputOf(fit->session), QStringLiteral("model.pdf")));
    for (const char16_t* t : c.texts)
      EXPECT_TRUE(text.contains(QString::fromUtf16(t))) << QString::fromUtf16(t).toStdString();
  }
  const auto fit = OpenFit(kFarPoint, Model::Affine);
  ASSERT_TRUE(fit->open);
  fit->session.SetSigma(0.01);
  const QString text = PdfText(Written(InputOf(fit->session), QStringLiteral("sigma.pdf")));
  for (const char16_t* t :
       {u"Εκ των προτέρων τυπική απόκλιση σ = 0.01", u"Καθολικός έλεγχος: Σpv² = ",
        u"Σημείο X Y x y vX vY r_x r_y w_x w_y Ρόλος", u"Έλεγχος w του Baarda"})
    EXPECT_TRUE(text.simplified().contains(QString::fromUtf16(t)))
        << QString::fromUtf16(t).toStdString();
}

TEST_F(PdfReport, WritesThatFailLeaveNoFileChanged) {
  const auto fit = OpenFit(kFarPoint, Model::Similarity);
  ASSERT_TRUE(fit->open);
  const PdfReportInput in = InputOf(fit->session);
  // A folder that does not exist, a folder, no solution: a reason each.
  const Expected<void, QString> missing = WritePdf(in, Path(QStringLiteral("missing/r.pdf")));
  ASSERT_FALSE(missing.has_value());
  EXPECT_FALSE(missing.error().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("missing"))));
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("taken.pdf")));
  EXPECT_FALSE(WritePdf(in, Path(QStringLiteral("taken.pdf"))).has_value());
  EXPECT_TRUE(QFileInfo(Path(QStringLiteral("taken.pdf"))).isDir());
  PdfReportInput none = in;
  none.solution = nullptr;
  EXPECT_FALSE(WritePdf(none, Path(QStringLiteral("none.pdf"))).has_value());
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("none.pdf"))));
  // A file that is there is replaced whole, and no temporary file stays.
  ASSERT_TRUE(testing::WriteBytes(Path(QStringLiteral("old.pdf")), "old"));
  EXPECT_TRUE(WritePdf(in, Path(QStringLiteral("old.pdf"))).has_value());
  EXPECT_TRUE(testing::ReadBytes(Path(QStringLiteral("old.pdf"))).startsWith("%PDF-"));
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 1);
}

// The module the batch command loads: its one entry writes the report, and
// says why when it cannot.
TEST_F(PdfReport, TheModulesEntry) {
  void* module = dlopen(COORDCONV_BINARY_DIR "/libcoordconv2d-pdf.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  const auto write = reinterpret_cast<PdfEntry>(dlsym(module, kPdfEntryName));
  ASSERT_NE(write, nullptr);
  // Nothing else is exported.
  EXPECT_EQ(dlsym(module, "_ZN9coordconv8WritePdfERKNS_14PdfReportInputERK7QString"), nullptr);
  const auto fit = OpenFit(kFarPoint, Model::Similarity);
  ASSERT_TRUE(fit->open);
  const Expected<void, QString> written =
      write(InputOf(fit->session), Path(QStringLiteral("m.pdf")));
  EXPECT_TRUE(written) << (written ? std::string() : written.error().toStdString());
  EXPECT_TRUE(
      PdfText(Path(QStringLiteral("m.pdf"))).contains(QStringLiteral("Ύποπτο σημείο: 500")));
  const Expected<void, QString> missing =
      write(InputOf(fit->session), Path(QStringLiteral("missing/m.pdf")));
  ASSERT_FALSE(missing.has_value());
  EXPECT_FALSE(missing.error().isEmpty());
}

}  // namespace
}  // namespace coordconv

namespace coordconv {
namespace {

// The appendix names the model as the catalogue declines it, with the
// article of its name; the control points begin on the first page, right
// after the fit, which leaves no page two-thirds blank.
TEST_F(PdfReport, TheAppendixNamesTheModelAndTheFirstPageIsFull) {
  struct Case {
    Model model;
    const char* unknowns;
  };
  const Case cases[] = {
      {Model::Similarity, "(η ομοιότητα έχει 4)"},
      {Model::Bilinear, "(ο διγραμμικός έχει 8)"},
      {Model::Polynomial2, "(ο πολυωνυμικός 2ου βαθμού έχει 12)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unknowns);
    const auto fit = OpenFit(kFarPoint, c.model);
    ASSERT_TRUE(fit->open);
    const QString pdf = Written(InputOf(fit->session), QStringLiteral("model.pdf"));
    const QString text = PdfText(pdf).simplified();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.unknowns))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("για τον διγραμμικός")) ||
                 text.contains(QStringLiteral("για τον ομοιότητα")));
    EXPECT_TRUE(PdfText(pdf, 1, 1).contains(texts::ControlPointsHeading()));
  }
}

}  // namespace
}  // namespace coordconv
