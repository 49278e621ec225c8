// What the batch command's outputs tell of points out of the fit, of new
// points without an image and of points whose blunders cannot be found:
// the report, the JSON and the PDF, on files whose figures are known
// exactly by construction (an affine map with small binary coefficients,
// a projective with a horizon near the control points, a large file).
#include <gtest/gtest.h>

#include <string>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "files/Cp1253.h"
#include "output/AnalysisTexts.h"
#include "tests/support/FolderTest.h"
#include "tests/support/TestFiles.h"

namespace coordconv {
namespace {

namespace t = analysis_texts;
using testing::ProgramRun;
using testing::ReadBytes;
using testing::SourcePath;
using testing::WriteBytes;

// X = 100 + 2x + y, Y = 200 - x + 2y, exact in doubles at these points.
// 103 has 1.000, 0.500 planted on its known coordinates, 105 0.250,
// -0.125 (transformed minus known); the rest lie on the map.
constexpr char kPlanted[] =
    "Affine with planted discrepancies\r\n"
    "101,100,200\r\n102,300,100\r\n103,399,299.5\r\n104,200,400\r\n105,269.75,290.125\r\n"
    "106,180,210\r\n107,300,200\r\n"
    "101,0,0\r\n102,100,0\r\n103,100,100\r\n104,0,100\r\n105,50,70\r\n106,30,20\r\n107,80,40\r\n"
    "15,10,10\r\n0,0,0\r\n";

class ReportPoints : public testing::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    ASSERT_TRUE(WriteBytes(Path("planted.txt"), kPlanted));
  }

  // The report of a run, as text with its line ends.
  QString Report(const QStringList& args) const {
    const ProgramRun run =
        Batch(args + QStringList{"--answer", "y", "@planted.txt", "@report.txt"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return DecodeCp1253(ReadBytes(Path("report.txt")));
  }

  QJsonObject Json(const QStringList& args) const {
    const ProgramRun run = Batch(args + QStringList{"--json"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return QJsonDocument::fromJson(run.out).object();
  }

  QString PdfText(const QString& name) const {
    const ProgramRun r = testing::RunProgram(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-enc"), QStringLiteral("UTF-8"), Path(name), QStringLiteral("-")});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return QString::fromUtf8(r.out).simplified();
  }
};

QString Block(std::initializer_list<const char*> lines) {
  QString text;
  for (const char* l : lines) text += QString::fromUtf8(l) + QStringLiteral("\r\n");
  return text;
}

// Any point out of the fit labels the residual rows by their points, and
// lists the check points and the points left out apart, each with its
// discrepancy (transformed minus known, planted exactly above); the new
// points follow without them. Points left out and check points come from
// --exclude and --check alike.
TEST_F(ReportPoints, PointsOutOfTheFitLabelledAndListedApart) {
  const QString residuals = QStringLiteral(" Υπόλοιπα \r\n") +
                            Block({" 101 0.000  0.000", " 102 0.000  0.000", " 104 0.000  0.000",
                                   " 106 0.000  0.000", " 107 0.000  0.000", " "});
  const auto section = [](const QString& heading, std::initializer_list<const char*> rows) {
    return QStringLiteral(" \r\n") + heading + QStringLiteral("\r\n") + Block(rows);
  };
  const QString newBlock =
      Block({" ", "Μετατροπή συνετταγμένων νέων σημείων ", " 15  130.000    210.000"});
  struct Case {
    const char* what;
    QStringList args;
    QString check, excluded;  // the sections, empty when absent
  };
  const Case cases[] = {
      {"a check point and a point left out",
       {"--check", "105", "--exclude", "103"},
       // RMS = sqrt((0.25² + 0.125²) / 2) = 0.19764
       section(t::ReportCheckPointsHeading(), {" 105 0.250  -0.125", "RMS:     0.198"}),
       section(t::ReportExcludedHeading(), {" 103 1.000  0.500"})},
      {"two check points",
       {"--check", "103,105"},
       // RMS = sqrt((1 + 0.25 + 0.0625 + 0.015625) / 4) = 0.57622
       section(t::ReportCheckPointsHeading(),
               {" 103 1.000  0.500", " 105 0.250  -0.125", "RMS:     0.576"}),
       QString()},
      {"two points left out, in file order",
       {"--exclude", "105,103"},
       QString(),
       section(t::ReportExcludedHeading(), {" 103 1.000  0.500", " 105 0.250  -0.125"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString report = Report(QStringList{"--model", "affine"} + c.args);
    EXPECT_TRUE(report.contains(residuals)) << report.toStdString();
    EXPECT_EQ(report.contains(t::ReportCheckPointsHeading()), !c.check.isEmpty());
    EXPECT_EQ(report.contains(t::ReportExcludedHeading()), !c.excluded.isEmpty());
    if (!c.check.isEmpty()) {
      EXPECT_TRUE(report.contains(c.check)) << report.toStdString();
    }
    if (!c.excluded.isEmpty()) {
      EXPECT_TRUE(report.contains(c.excluded)) << report.toStdString();
    }
    EXPECT_TRUE(report.endsWith(newBlock)) << report.toStdString();
  }

  // The analysis lines (in the PDF) count the file's one new point only,
  // and its table holds neither 103 nor 105.
  const ProgramRun pdf = Batch({"--model", "affine", "--check", "105", "--exclude", "103", "--pdf",
                                "@r.pdf", "--answer", "y", "@planted.txt", "@r.txt"});
  ASSERT_EQ(pdf.exitCode, 0) << pdf.err.toStdString();
  const QString text = PdfText("r.pdf");
  EXPECT_TRUE(
      text.contains(QStringLiteral("Νέα σημεία εκτός της περιοχής των σημείων ελέγχου: "
                                   "κανένα από 1")))
      << text.toStdString();
  // pdftotext gives the table by columns: its column of points.
  const qsizetype table = text.indexOf(QStringLiteral("Νέα σημεία Σημείο "));
  ASSERT_GE(table, 0) << text.toStdString();
  const QString points = text.mid(table, text.indexOf(QStringLiteral(" x "), table) - table);
  EXPECT_EQ(points, QStringLiteral("Νέα σημεία Σημείο 15")) << text.toStdString();
}

// A new point whose image leaves the range of doubles (a bilinear at
// 1e308), and a projective's new point beyond the horizon: the fit stands,
// the report marks the point without figures, the JSON says why, the
// lines name it; the other new point is transformed as before.
TEST_F(ReportPoints, NewPointsWithoutAnImageMarked) {
  // The bilinear on the affine's exact points, a new point far out.
  ASSERT_TRUE(WriteBytes(Path("far.csv"),
                         "id,X,Y,x,y\n101,100,200,0,0\n102,300,100,100,0\n104,200,400,0,100\n"
                         "106,180,210,30,20\n107,300,200,80,40\n900,,,1e308,1e308\n15,,,10,10\n"));
  // X = (10 + x + 2y) / (1 + x / 1000), Y = (5 - x + y) / (1 + x / 1000):
  // horizon at x = -1000; the new point 901 at x = -2000 lies beyond it.
  QByteArray projective = "id,X,Y,x,y\n";
  int id = 1;
  for (const int x : {0, 125, 250, 375, 500})
    for (const int y : {0, 250, 500}) {
      const double d = 1.0 + x / 1000.0;
      projective += QByteArray::number(id++) + ',' +
                    QByteArray::number((10.0 + x + 2.0 * y) / d, 'g', 17) + ',' +
                    QByteArray::number((5.0 - x + y) / d, 'g', 17) + ',' + QByteArray::number(x) +
                    ',' + QByteArray::number(y) + '\n';
    }
  projective += "901,,,-2000,100\n950,,,0,0\n";
  ASSERT_TRUE(WriteBytes(Path("horizon.csv"), projective));
  struct Case {
    const char* what;
    const char* model;
    const char* input;
    std::int32_t id;
    QString mark, status, line;
    const char* other;  // the other new point's row: (0, 0) maps to (10, 5)
  };
  const Case cases[] = {
      {"bilinear, out of range", "bilinear", "@far.csv", 900, t::ReportOutOfRange(),
       QStringLiteral("out_of_range"), t::NewPointsOutOfRange(QStringLiteral("900")),
       " 15  130.000    210.000"},
      {"projective, beyond the horizon", "projective", "@horizon.csv", 901,
       t::ReportBeyondHorizon(), QStringLiteral("beyond_horizon"),
       t::NewPointsBeyondHorizon(QStringLiteral("901")), " 950 10.000     5.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run =
        Batch({"--model", c.model, "--answer", "y", "--pdf", "@r.pdf", c.input, "@r.txt"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString report = DecodeCp1253(ReadBytes(Path("r.txt")));
    EXPECT_TRUE(report.contains(QStringLiteral("\r\n ") + QString::number(c.id) + u' ' + c.mark +
                                QStringLiteral("\r\n")))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QString::fromUtf8(c.other) + QStringLiteral("\r\n")))
        << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("inf")) || report.contains(QStringLiteral("nan")));
    EXPECT_TRUE(PdfText("r.pdf").contains(c.line));

    const ProgramRun json = Batch({"--model", c.model, "--json", c.input});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QJsonArray news = QJsonDocument::fromJson(json.out).object()[u"new_points"].toArray();
    ASSERT_EQ(news.size(), 2);
    const QJsonObject p = news[0].toObject();
    EXPECT_EQ(p[u"id"].toInt(), c.id);
    EXPECT_EQ(p[u"status"].toString(), c.status);
    EXPECT_TRUE(p[u"X"].isNull() && p[u"Y"].isNull() && p[u"sd_X"].isNull() &&
                p[u"ellipse"].isNull());
    EXPECT_EQ(news[1].toObject()[u"status"].toString(), QStringLiteral("transformed"));
  }
}

// The far point of the example under the bilinear has r = 0.001 and no
// MDB: the lines name it beside the largest finite MDB (in the PDF), and
// the JSON marks it.
TEST_F(ReportPoints, UnboundedMdbNamed) {
  const QString far = SourcePath(QStringLiteral("examples/far-point.txt"));
  const ProgramRun run =
      Batch({"--model", "bilinear", "--pdf", "@r.pdf", "--answer", "y", far, "@r.txt"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QString text = PdfText("r.pdf");
  EXPECT_TRUE(text.contains(QStringLiteral("Μέγιστο MDB = ")));
  EXPECT_TRUE(text.contains(t::UnboundedMdb(QStringLiteral("500"), 1))) << text.toStdString();

  const ProgramRun json = Batch({"--model", "bilinear", "--json", far});
  ASSERT_EQ(json.exitCode, 0);
  for (const QJsonValue& v : QJsonDocument::fromJson(json.out).object()[u"points"].toArray()) {
    const QJsonObject p = v.toObject();
    EXPECT_EQ(p[u"mdb_unbounded"].toBool(), p[u"id"].toInt() == 500) << p[u"id"].toInt();
  }
}

// Beyond the largest file of the program's first form (more than 299
// records) a blank stays between the fields, whatever their width: the
// row number 10000 and a new point with a wide identifier and X. The rows
// below 10000 keep their columns.
TEST_F(ReportPoints, WideFieldsKeepABlankBetweenThem) {
  QByteArray csv = "id,X,Y,x,y\n";
  for (int k = 0; k < 10000; ++k) {
    const int x = k % 100, y = k / 100;
    csv += QByteArray::number(k + 1) + ',' + QByteArray::number(100 + 2 * x + y) + ',' +
           QByteArray::number(200 - x + 2 * y) + ',' + QByteArray::number(x) + ',' +
           QByteArray::number(y) + '\n';
  }
  csv += "1234567,,,1000000,0\n";
  ASSERT_TRUE(WriteBytes(Path("large.csv"), csv));
  const ProgramRun run = Batch({"--model", "affine", "--answer", "y", "@large.csv", "@r.txt"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QString report = DecodeCp1253(ReadBytes(Path("r.txt")));
  for (const char* line :
       {"\r\n1    0.000  0.000\r\n", "\r\n9999 0.000  0.000\r\n", "\r\n10000 0.000  0.000\r\n",
        // X = 2000100, Y = -999800
        "\r\n 1234567 2000100.000 -999800.000\r\n"})
    EXPECT_TRUE(report.contains(QString::fromUtf8(line))) << line;
}

}  // namespace
}  // namespace coordconv
