// --transform given a DXF drawing, run as a program: the options that do not
// go with a drawing, the tolerance, the output a drawing needs, refusals
// that leave nothing behind, and the entities' handles in what is written.
#include <gtest/gtest.h>

#include <QDir>

#include "batch/BatchTexts.h"
#include "tests/support/FolderTest.h"
#include "tests/support/TestFiles.h"

namespace coordconv {
namespace {

using testing::ProgramRun;
using testing::ReadBytes;
using testing::WriteBytes;

// Four control points of a similarity (X = 1000 + 2x, Y = 5000 + 2y).
constexpr char kSimilarity[] =
    "Similarity\r\n1,1000,5000\r\n2,1200,5000\r\n3,1200,5200\r\n4,1000,5200\r\n"
    "1,0,0\r\n2,100,0\r\n3,100,100\r\n4,0,100\r\n0,0,0\r\n";

// A drawing of two lines, as a CAD program's smallest R12 file would be.
constexpr char kDrawing[] =
    "  0\nSECTION\n  2\nENTITIES\n"
    "  0\nLINE\n  5\n1A\n  8\n0\n 10\n1.0\n 20\n2.0\n 30\n0.0\n 11\n3.0\n 21\n4.0\n 31\n0.0\n"
    "  0\nLINE\n  5\n1B\n  8\n0\n 10\n5.0\n 20\n6.0\n 30\n0.0\n 11\n7.0\n 21\n8.0\n 31\n0.0\n"
    "  0\nENDSEC\n  0\nEOF\n";

// The same with an entity that is not transformed.
constexpr char kRefused[] =
    "  0\nSECTION\n  2\nENTITIES\n"
    "  0\nLINE\n  5\n1A\n  8\n0\n 10\n1.0\n 20\n2.0\n 11\n3.0\n 21\n4.0\n"
    "  0\nIMAGE\n  5\n2C\n  8\n0\n 10\n1.0\n 20\n2.0\n"
    "  0\nREGION\n  5\n2D\n  8\n0\n"
    "  0\nENDSEC\n  0\nEOF\n";

class DrawingCommandTest : public testing::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    ASSERT_TRUE(WriteBytes(Path("fit.txt"), kSimilarity));
    ASSERT_TRUE(WriteBytes(Path("plan.dxf"), kDrawing));
    ASSERT_TRUE(WriteBytes(Path("refused.dxf"), kRefused));
    ASSERT_TRUE(WriteBytes(Path("points.csv"), "id,x,y\r\n7,1,2\r\n"));
  }
};

TEST_F(DrawingCommandTest, ExitStatusesAndNothingLeftBehind) {
  struct Case {
    QStringList args;
    int exitCode;
    QString err;  // a part of standard error
    const char* why;
  };
  const Case cases[] = {
      {{"--model", "similarity", "--transform", "@plan.dxf", "@fit.txt", "@out.dxf"},
       0,
       "",
       "written"},
      {{"--model", "similarity", "--decimals", "4", "--transform", "@plan.dxf", "@fit.txt",
        "@out.dxf"},
       2,
       DrawingOptionText(QStringLiteral("--decimals")),
       "--decimals with a drawing"},
      {{"--model", "similarity", "--xy-columns", "2,3", "--transform", "@plan.dxf", "@fit.txt",
        "@out.dxf"},
       2,
       DrawingOptionText(QStringLiteral("--xy-columns")),
       "--xy-columns with a drawing"},
      {{"--model", "similarity", "--tolerance", "0", "--transform", "@plan.dxf", "@fit.txt",
        "@out.dxf"},
       2,
       ToleranceText(),
       "a tolerance that is not positive"},
      {{"--model", "similarity", "--tolerance", "1mm", "--transform", "@plan.dxf", "@fit.txt",
        "@out.dxf"},
       2,
       ToleranceText(),
       "a tolerance that is not a number"},
      {{"--model", "similarity", "--tolerance", "0.01", "--transform", "@points.csv", "@fit.txt",
        "@out.dxf"},
       2,
       ToleranceWithoutDrawingText(),
       "a tolerance without a drawing"},
      {{"--model", "similarity", "--transform", "@plan.dxf", "@fit.txt"},
       2,
       DrawingOutputText(),
       "a drawing to standard output"},
      {{"--model", "similarity", "--transform", "@plan.dxf", "@fit.txt", "@plan.dxf"},
       2,
       OutputIsInputText(),
       "the output is the drawing"},
      {{"--model", "similarity", "--transform", "@refused.dxf", "@fit.txt", "@out.dxf"},
       3,
       QStringLiteral("2 object(s) that cannot be transformed (by type and handle: IMAGE 2C, "
                      "REGION 2D)"),
       "refused by handle"},
      {{"--model", "similarity", "--transform", "@plan.dxf", "@fit.txt", "@missing/out.dxf"},
       4,
       QStringLiteral("could not be written"),
       "an output that cannot be written"},
  };
  for (const Case& c : cases) {
    QFile::remove(Path("out.dxf"));
    const ProgramRun r = Batch(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.why << "\n" << r.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(c.err)) << c.why << "\n" << r.err.toStdString();
    const QStringList files = QDir(dir_.path()).entryList(QDir::Files);
    EXPECT_EQ(files.contains(QStringLiteral("out.dxf")), c.exitCode == 0) << c.why;
    EXPECT_EQ(files.size(), c.exitCode == 0 ? 5 : 4)
        << c.why << ": " << files.join(u' ').toStdString();
  }
}

TEST_F(DrawingCommandTest, LinesMappedAndEverythingElseKept) {
  const ProgramRun r =
      Batch({"--model", "similarity", "--transform", "@plan.dxf", "@fit.txt", "@out.dxf"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // X = 1000 + 2x, Y = 5000 + 2y, exactly: the fit of four exact points.
  const QByteArray want =
      "  0\nSECTION\n  2\nENTITIES\n"
      "  0\nLINE\n  5\n1A\n  8\n0\n 10\n1002.0\n 20\n5004.0\n 30\n0.0\n 11\n1006.0\n 21\n5008.0\n"
      " 31\n0.0\n"
      "  0\nLINE\n  5\n1B\n  8\n0\n 10\n1010.0\n 20\n5012.0\n 30\n0.0\n 11\n1014.0\n"
      " 21\n5016.0\n 31\n0.0\n"
      "  0\nENDSEC\n  0\nEOF\n";
  EXPECT_EQ(ReadBytes(Path("out.dxf")), want);
  // --inverse gives the drawing back, byte for byte.
  const ProgramRun back = Batch(
      {"--model", "similarity", "--inverse", "--transform", "@out.dxf", "@fit.txt", "@back.dxf"});
  ASSERT_EQ(back.exitCode, 0) << back.err.toStdString();
  EXPECT_EQ(ReadBytes(Path("back.dxf")), QByteArray(kDrawing));
}

}  // namespace
}  // namespace coordconv
