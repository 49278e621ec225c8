// The panel's lines: their wording for a similarity, an exact fit and a
// suspect point, the decimal separator, and the lines of real computations.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "commands/ComputeTransformation.h"
#include "input/ReadControlFile.h"
#include "output/AnalysisLines.h"
#include "output/AnalysisTexts.h"
#include "tests/support/FakeWindowing.h"
#include "tests/support/SampleAnalyses.h"
#include "tests/support/TestFiles.h"

namespace coordconv {
namespace {

namespace t = analysis_texts;

using testing::FakeWindowing;

TEST(AnalysisLinesTest, WordingOfTheThreeKindsOfFit) {
  struct Case {
    const char* name;
    Solution analysis;
    QChar separator;
    QStringList lines;
  };
  const Case cases[] = {
      {"similarity, no suspect",
       testing::ExampleSimilarity(),
       u'.',
       {"Βαθμοί ελευθερίας r = 4   σ0 = 6.257", "Συντελεστής κλίμακας m = 0.58986026 ± 0.00000305",
        "Γωνία στροφής θ = 1.12653 grad ± 0.00033 (1.01388°)",
        "Μέγιστο |τ| = 1.33 (σημείο 101, x)   κρίσιμη τιμή τc = 1.90", "Κανένα ύποπτο σημείο",
        "Σύγκριση μοντέλων (έλεγχος F):",
        "Αφινικός έναντι ομοιότητας: ο αφινικός προσαρμόζεται ακριβώς",
        "Διγραμμικός έναντι αφινικού: ο διγραμμικός προσαρμόζεται ακριβώς",
        "Νέα σημεία εκτός της περιοχής των σημείων ελέγχου: 7 από 7"}},
      {"an exact affine fit",
       testing::ExactAffine(),
       u'.',
       {"Βαθμοί ελευθερίας r = 2   σ0 = 0.000", "Ακριβής προσαρμογή (μηδενικά υπόλοιπα)",
        "Έλεγχος χονδροειδών σφαλμάτων: δεν γίνεται, ακριβής προσαρμογή",
        "Σύγκριση μοντέλων (έλεγχος F):",
        "Αφινικός έναντι ομοιότητας: ο αφινικός προσαρμόζεται ακριβώς",
        "Νέα σημεία εκτός της περιοχής των σημείων ελέγχου: κανένα από 1"}},
      {"a suspect, weakly controlled point, with a decimal comma",
       testing::SuspectSimilarity(),
       u',',
       {"Βαθμοί ελευθερίας r = 24   σ0 = 0,0138",
        "Συντελεστής κλίμακας m = 1,00001234 ± 0,00000120",
        "Γωνία στροφής θ = 399,99876 grad ± 0,00011 (359,99889°)",
        "Μέγιστο |τ| = 10,22 (σημείο 1014, x)   κρίσιμη τιμή τc = 3,20",
        "Ύποπτο σημείο: 1014 (πιθανό χονδροειδές σφάλμα)", "Σημεία με ασθενή έλεγχο: 1014",
        "Σύγκριση μοντέλων (έλεγχος F):", "Διόρθωση Holm: 2 έλεγχοι, 5 % για όλους μαζί",
        "Αφινικός έναντι ομοιότητας: F = 2,75, p = 0,086, όχι σημαντική βελτίωση",
        "Διγραμμικός έναντι αφινικού: F = 1,43, p < 0,001, σημαντική βελτίωση",
        "Νέα σημεία εκτός της περιοχής των σημείων ελέγχου: 1 από 2"}},
  };
  for (const Case& c : cases) {
    const std::vector<AnalysisLine> lines = AnalysisLines(c.analysis, c.separator);
    EXPECT_EQ(AnalysisText(lines).join(u'\n').toStdString(), c.lines.join(u'\n').toStdString())
        << c.name;
    // Every line holds at least one figure with its explanation.
    for (const AnalysisLine& l : lines)
      EXPECT_TRUE(std::any_of(l.segments.begin(), l.segments.end(),
                              [](const AnalysisSegment& s) { return !s.tip.isEmpty(); }))
          << c.name << ": " << l.Text().toStdString();
  }
}

TEST(AnalysisLinesTest, WithoutRedundancyOrNewPoints) {
  Solution a = testing::ExactAffine();
  a.model = Model::Bilinear;
  a.unknowns = 8;
  a.redundancy = 0;
  a.sigma0.reset();
  a.tests.clear();
  a.newPoints.clear();
  const QStringList lines = AnalysisText(AnalysisLines(a, u'.'));
  EXPECT_EQ(lines.first(), QStringLiteral("Βαθμοί ελευθερίας r = 0   σ0: δεν ορίζεται"));
  EXPECT_FALSE(lines.contains(t::ExactFit())) << "r = 0 says so already";
  EXPECT_TRUE(lines.contains(t::ComparisonTooFew()));
  EXPECT_EQ(lines.last(), t::NoNewPoints());

  // r = 1: a largest |τ| but no test.
  Solution one = testing::ExampleSimilarity();
  one.redundancy = 1;
  one.criticalTau.reset();
  const QStringList few = AnalysisText(AnalysisLines(one, u'.'));
  EXPECT_EQ(few[3], QStringLiteral("Μέγιστο |τ| = 1.33 (σημείο 101, x)"));
  EXPECT_EQ(few[4], t::OutlierTestTooFew());
}

// The computation shows its analysis, and its lines name the far-out point
// of the example with a blunder.
TEST(AnalysisLinesTest, TheComputationShowsTheFarPointAsSuspect) {
  ProgramState s;
  FakeWindowing w;
  s.InputFileName = testing::SourcePath(QStringLiteral("examples/far-point.txt"));
  s.FileChosen[1] = true;
  ASSERT_TRUE(ReadControlFile(s, w));
  s.TransformKind = 1;
  w.answers = {QStringLiteral("y")};
  std::int16_t status = -1;
  ComputeTransformation(s, w, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(w.analyses.size(), 1u);
  const QStringList lines = AnalysisText(AnalysisLines(w.analyses.front(), u'.'));
  EXPECT_TRUE(lines.contains(QStringLiteral("Ύποπτο σημείο: 500 (πιθανό χονδροειδές σφάλμα)")))
      << lines.join(u'\n').toStdString();
  EXPECT_TRUE(
      lines.contains(QStringLiteral("Νέα σημεία εκτός της περιοχής των σημείων ελέγχου: 2 από 3")));
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Βαθμοί ελευθερίας r = 24   σ0 = 0.0")));
}

// A test whose smaller model has a suspect point of its own compares a fit
// that the blunder distorts with one that absorbs it: the verdict gives way
// to a line that says the test is not reliable while the point is suspect.
TEST(AnalysisLinesTest, ATestAgainstAModelWithASuspectIsNotReliable) {
  Solution a = testing::SuspectSimilarity();
  a.models[0].suspect = 1014;
  const std::vector<AnalysisLine> lines = AnalysisLines(a, u',');
  const QStringList text = AnalysisText(lines);
  const qsizetype head = text.indexOf(QStringLiteral("Σύγκριση μοντέλων (έλεγχος F):"));
  ASSERT_GE(head, 0);
  // After the head, the line of the two tests' common level.
  EXPECT_EQ(text.mid(head + 2, 3),
            (QStringList{
                QStringLiteral("Αφινικός έναντι ομοιότητας: F = 2,75, p = 0,086"),
                QStringLiteral("   ο έλεγχος δεν είναι αξιόπιστος όσο το σημείο 1014 είναι ύποπτο"),
                QStringLiteral("Διγραμμικός έναντι αφινικού: F = 1,43, p < 0,001, σημαντική "
                               "βελτίωση")}))
      << "the affine model has no suspect: its test keeps its verdict";
  const AnalysisLine& unreliable = lines[static_cast<std::size_t>(head) + 3];
  ASSERT_EQ(unreliable.segments.size(), 2u);
  const QString& tip = unreliable.segments[1].tip;
  EXPECT_TRUE(tip.contains(QStringLiteral("1014"))) << tip.toStdString();
  EXPECT_TRUE(tip.contains(QStringLiteral("απορροφά"))) << tip.toStdString();

  // The larger model fitting exactly says so, suspect or not.
  a.tests[0] = {Model::Similarity, Model::Affine, 2, 22, std::nullopt, std::nullopt, true,
                std::nullopt,      false};
  EXPECT_TRUE(AnalysisText(AnalysisLines(a, u','))
                  .contains(QStringLiteral(
                      "Αφινικός έναντι ομοιότητας: ο αφινικός προσαρμόζεται ακριβώς")));
}

// The far point's blunder under the bilinear model: its own fit absorbs the
// blunder and finds no suspect, while the similarity and the affine fits
// name the far point; no test against either claims an improvement.
TEST(AnalysisLinesTest, TheBilinearFitOfTheFarPointClaimsNoImprovement) {
  ProgramState s;
  FakeWindowing w;
  s.InputFileName = testing::SourcePath(QStringLiteral("examples/far-point.txt"));
  s.FileChosen[1] = true;
  ASSERT_TRUE(ReadControlFile(s, w));
  s.TransformKind = 3;
  w.answers = {QStringLiteral("y")};
  std::int16_t status = -1;
  ComputeTransformation(s, w, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(w.analyses.size(), 1u);
  const QStringList lines = AnalysisText(AnalysisLines(w.analyses.front(), u'.'));
  EXPECT_TRUE(lines.contains(t::NoSuspect())) << lines.join(u'\n').toStdString();
  const QString unreliable = QStringLiteral("   ") + t::Unreliable(QStringLiteral("500"));
  for (const char* test : {"Αφινικός έναντι ομοιότητας: ", "Διγραμμικός έναντι αφινικού: "}) {
    qsizetype at = -1;
    for (qsizetype i = 0; i < lines.size() && at < 0; ++i)
      if (lines[i].startsWith(QString::fromUtf8(test))) at = i;
    ASSERT_GE(at, 0) << test;
    ASSERT_LT(at + 1, lines.size());
    EXPECT_FALSE(lines[at].contains(QStringLiteral("βελτίωση"))) << lines[at].toStdString();
    EXPECT_EQ(lines[at + 1], unreliable) << test;
  }
}

// With a-priori precision: the global test's verdict on two lines, Baarda's
// w in place of τ, and the largest MDB; without it the MDB only when asked
// for, so that a plain fit's panel stays as it was.
TEST(AnalysisLinesTest, TheReliabilityFigures) {
  Solution plain = testing::ExampleSimilarity();
  plain.points[0].mdbX = 21.5;
  plain.points[2].mdbY = 33.25;
  const QStringList plainLines = AnalysisText(AnalysisLines(testing::ExampleSimilarity(), u'.'));
  EXPECT_EQ(AnalysisText(AnalysisLines(plain, u'.')), plainLines);
  QStringList withMdb = plainLines;
  withMdb.insert(5, QStringLiteral("Μέγιστο MDB = 33.250 (σημείο 103, y)"));
  EXPECT_EQ(AnalysisText(AnalysisLines(plain, u'.', {.mdb = true})), withMdb);

  Solution a = plain;
  a.apriori = Solution::Apriori{false, 5.0};
  a.globalTest = Solution::GlobalTest{6.25, 4, 0.4844, 11.1433, true};
  a.outlierMethod = Solution::OutlierMethod::W;
  a.criticalTau.reset();
  a.criticalW = 3.2905;
  a.points[1].wX = -1.25;
  a.points[3].wY = 2.5;
  const QStringList lines = AnalysisText(AnalysisLines(a, u','));
  const QStringList expected = {"Βαθμοί ελευθερίας r = 4   σ0 = 6,257",
                                "Καθολικός έλεγχος: Σpv² = 6,250 (r = 4)",
                                "   μέσα στο [χ²(0,025), χ²(0,975)] = [0,484, 11,143]",
                                "Συντελεστής κλίμακας m = 0,58986026 ± 0,00000305",
                                "Γωνία στροφής θ = 1,12653 grad ± 0,00033 (1,01388°)",
                                "Μέγιστο |w| = 2,50 (σημείο 104, y)   κρίσιμη τιμή wc = 3,29",
                                "Κανένα ύποπτο σημείο",
                                "Μέγιστο MDB = 33,250 (σημείο 103, y)",
                                "Σύγκριση μοντέλων (έλεγχος F):",
                                "Αφινικός έναντι ομοιότητας: ο αφινικός προσαρμόζεται ακριβώς",
                                "Διγραμμικός έναντι αφινικού: ο διγραμμικός προσαρμόζεται ακριβώς",
                                "Νέα σημεία εκτός της περιοχής των σημείων ελέγχου: 7 από 7"};
  EXPECT_EQ(lines.join(u'\n').toStdString(), expected.join(u'\n').toStdString());

  // Failed, the global test says so; a suspect of the w test is named.
  a.globalTest->passed = false;
  a.globalTest->vtpv = 25.0;
  a.points[3].wY = 4.5;
  a.points[3].suspect = true;
  a.suspect = 3;
  const std::vector<AnalysisLine> failed = AnalysisLines(a, u'.');
  const QStringList failedText = AnalysisText(failed);
  EXPECT_TRUE(
      failedText.contains(QStringLiteral("   εκτός του [χ²(0.025), χ²(0.975)] = "
                                         "[0.484, 11.143]")))
      << failedText.join(u'\n').toStdString();
  EXPECT_TRUE(
      failedText.contains(QStringLiteral("Ύποπτο σημείο: 104 (πιθανό χονδροειδές σφάλμα)")));
  EXPECT_TRUE(failedText.contains(
      QStringLiteral("Μέγιστο |w| = 4.50 (σημείο 104, y)   κρίσιμη τιμή wc = 3.29")));
  for (const AnalysisLine& l : failed)
    EXPECT_TRUE(std::any_of(l.segments.begin(), l.segments.end(), [](const AnalysisSegment& s) {
      return !s.tip.isEmpty();
    })) << l.Text().toStdString();
  // The w test's verdict explains itself by w, not by τ.
  for (const AnalysisLine& l : failed)
    for (const AnalysisSegment& s : l.segments)
      EXPECT_TRUE(!s.text.startsWith(QStringLiteral("Ύποπτο σημείο")) || s.tip == t::SuspectWTip())
          << s.tip.toStdString();

  // Without any w, the test cannot be made.
  a.points[1].wX.reset();
  a.points[3].wY.reset();
  EXPECT_TRUE(AnalysisText(AnalysisLines(a, u'.')).contains(t::WTestNotDone()));
}

}  // namespace
}  // namespace coordconv

namespace coordconv {
namespace {

// The lines' figures: fixed decimals as the results window rounds them, and
// a figure beyond what decimals can show (the w of an absurdly small σ) in
// four significant digits, so that it never runs off the panel.
TEST(FixedNumberTest, DecimalsAndTheLargestFigures) {
  struct Case {
    double value;
    int decimals;
    QChar separator;
    const char* text;
  };
  const Case cases[] = {
      {0.0125, 3, u'.', "0.013"},
      {4201234.5678, 3, u',', "4201234,568"},
      {-2.5, 0, u'.', "-3"},
      {999999999999.0, 2, u'.', "999999999999.00"},
      {1e12, 2, u'.', "1.000e+12"},
      {-1.23456e28, 2, u',', "-1,235e+28"},
      {6.02214076e57, 3, u'.', "6.022e+57"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FixedNumber(c.value, c.decimals, c.separator), QString::fromLatin1(c.text))
        << c.value;
}

}  // namespace
}  // namespace coordconv
