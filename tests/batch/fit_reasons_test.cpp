// The batch command's failed fits say why, and its a-priori standard
// deviations: the points without one of their own take --sigma, and without
// --sigma a file that gives some points one and others none is refused by
// the line of the first without.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "batch/BatchTexts.h"
#include "commands/CommandTexts.h"
#include "tests/support/FolderTest.h"
#include "tests/support/TestFiles.h"

namespace coordconv {
namespace {

using testing::ProgramRun;
using testing::WriteBytes;

class FitReasonsTest : public testing::FolderTest {
 protected:
  QJsonObject Json(const QStringList& args) const {
    const ProgramRun run = Batch(args);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return QJsonDocument::fromJson(run.out).object();
  }
};

// Six points of X = 1000 + 1.1 x - 0.2 y, Y = 2000 + 0.2 x + 1.1 y with
// millimetres off, as a CSV whose sigma column holds `sigmas` row by row.
QByteArray Csv(const QStringList& sigmas) {
  const char* rows[] = {
      "1,1000.001,2000,0,0",         "2,1110,2020.002,100,0",         "3,980,2110,0,100",
      "4,1090.002,2130.001,100,100", "5,1049.001,2043.001,50,30.001", "6,1008,2081,20,70"};
  QByteArray csv = "id,X,Y,x,y,role,sigma\n";
  for (int i = 0; i < 6; ++i) csv += QByteArray(rows[i]) + ",," + sigmas[i].toUtf8() + "\n";
  return csv;
}

TEST_F(FitReasonsTest, AFailedFitSaysWhy) {
  const QString rejected = QString::fromUtf16(kRejectedSolutionText);
  struct Case {
    const char* name;
    QByteArray file;
    const char* fileName;
    QStringList options;
    QString err;  // the last line of standard error
  };
  const QStringList plain{"", "", "", "", "", ""};
  const Case cases[] = {
      {"an empty CSV", "", "points.csv", {}, command_texts::NoControlPoints()},
      {"a CSV of a header alone",
       "id,X,Y,x,y\n",
       "points.csv",
       {},
       command_texts::NoControlPoints()},
      {"a GCP file of its CRS alone",
       "#CRS: EPSG:2100\n",
       "points.points",
       {},
       command_texts::NoControlPoints()},
      {"every point a check point",
       Csv(plain),
       "points.csv",
       {"--check", "1,2,3,4,5,6"},
       command_texts::NoControlPoints()},
      {"six points for the polynomial3",
       Csv(plain),
       "points.csv",
       {"--model", "polynomial3"},
       command_texts::TooFewPoints(6, 10)},
      {"two points for the affine",
       Csv(plain),
       "points.csv",
       {"--exclude", "1,2,3,4"},
       command_texts::TooFewPoints(2, 3)},
      {"sigmas whose weights overflow",
       Csv({"1e-200", "1e-200", "1e-200", "1e-200", "1e-200", "1e-200"}),
       "points.csv",
       {},
       command_texts::WeightsOverflow()},
      {"collinear measured points: the processing commands' message",
       "id,X,Y,x,y\n1,0,0,0,0\n2,10,0,1,1\n3,20,0,2,2\n",
       "points.csv",
       {},
       rejected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteBytes(Path(c.fileName), c.file));
    QStringList args = c.options;
    if (!args.contains("--model")) args += {"--model", "affine"};
    const ProgramRun run = Batch(args + QStringList{"--json", QStringLiteral("@") + c.fileName});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(QString::fromUtf8(run.err).endsWith(c.err + u'\n')) << run.err.toStdString();
  }
}

TEST_F(FitReasonsTest, TwoListsWithoutACommonPointSaySo) {
  ASSERT_TRUE(WriteBytes(Path("known.txt"), "1 100 200\n2 300 400\n3 500 100\n"));
  ASSERT_TRUE(WriteBytes(Path("measured.txt"), "7 1 2\n8 3 4\n9 5 1\n"));
  const ProgramRun run = Batch(
      {"--model", "affine", "--json", "--reference", "@known.txt", "--measured", "@measured.txt"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.out.isEmpty());
  EXPECT_TRUE(run.err.contains(NoCommonPointText(Path("known.txt"), Path("measured.txt")).toUtf8()))
      << run.err.toStdString();
}

// Points without a sigma of their own take --sigma: the fit of the file
// with every point given its sigma. Without --sigma the file is refused by
// the line of the first point in the fit without one (exit 3), in every
// form; a sigma column empty on every row is no sigma at all.
TEST_F(FitReasonsTest, PointsWithoutASigmaTakeTheCommonOne) {
  ASSERT_TRUE(WriteBytes(Path("mixed.csv"), Csv({"0.02", "", "", "0.005", "", ""})));
  ASSERT_TRUE(
      WriteBytes(Path("every.csv"), Csv({"0.02", "0.01", "0.01", "0.005", "0.01", "0.01"})));
  ASSERT_TRUE(WriteBytes(Path("none.csv"), Csv({"", "", "", "", "", ""})));
  ASSERT_TRUE(WriteBytes(Path("points.txt"), "1 50 50\n"));

  const QJsonObject mixed = Json({"--model", "affine", "--sigma", "0.01", "--json", "@mixed.csv"});
  const QJsonObject every = Json({"--model", "affine", "--json", "@every.csv"});
  EXPECT_EQ(mixed[u"coefficients"], every[u"coefficients"]);
  EXPECT_EQ(mixed[u"sigma0"], every[u"sigma0"]);
  EXPECT_EQ(mixed[u"global_test"], every[u"global_test"]);

  const QJsonObject none = Json({"--model", "affine", "--json", "@none.csv"});
  EXPECT_TRUE(none[u"apriori"].isNull());

  struct Case {
    const char* name;
    QStringList args;
    int line;  // of the point named
    int id;
  };
  const Case cases[] = {
      {"json", {"--json", "@mixed.csv"}, 3, 2},
      {"report", {"@mixed.csv", "@report.txt"}, 3, 2},
      {"transform", {"--transform", "@points.txt", "@mixed.csv"}, 3, 2},
      // Points 2 and 3 out of the fit: the first in it without one is 5.
      {"json, 2 and 3 left out", {"--exclude", "2", "--check", "3", "--json", "@mixed.csv"}, 6, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = Batch(QStringList{"--model", "affine"} + c.args);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains(PointWithoutSigmaText(c.id, c.line, Path("mixed.csv")).toUtf8()))
        << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(Path("report.txt")));
  }
}

}  // namespace
}  // namespace coordconv
