// The bilinear's --transform near 1e7 m with a spread of millimetres: the
// points evaluated in the fit's reduced coordinates, as the report's new
// points are, against the exact fit.
#include <gtest/gtest.h>

#include <cmath>

#include <QByteArray>
#include <QList>
#include <QString>

#include "tests/support/FolderTest.h"
#include "tests/support/TestFiles.h"

namespace coordconv {
namespace {

using testing::ProgramRun;
using testing::WriteBytes;

// The input of a case file: its "| " lines.
QByteArray CaseInput(const char* name) {
  const QByteArray text =
      testing::ReadBytes(testing::SourcePath(QStringLiteral("tests/cases/") + name));
  QByteArray input;
  for (const QByteArray& line : text.split('\n'))
    if (line.startsWith("| ")) input += line.mid(2) + "\r\n";
  return input;
}

class BilinearTransformTest : public testing::FolderTest {};

TEST_F(BilinearTransformTest, NearTenMillionWithAMillimetreSpread) {
  ASSERT_TRUE(WriteBytes(Path("near.txt"), CaseInput("near-1e7-bilinear.case")));
  ASSERT_TRUE(WriteBytes(Path("points.csv"),
                         "701,10000000.0030,9990000.0040\n601,10000000.0000,9990000.0000\n"
                         "606,10000000.0010,9990000.0040\n"));
  // Exact: the 100-digit least squares of tests/cases/reference.cpp (the new
  // point 701 as the case gives it; 601 and 606 their known coordinates plus
  // their exact residuals). Tolerance 3e-9 m, the accuracy of transformed
  // points (adjust/Solve.cpp), plus the rounding of 10 decimals. Evaluated by
  // A1..B4, which cancel from 1e14, the points come out up to 1.6 cm off.
  struct Expected {
    const char* id;
    double X, Y;
  };
  const Expected expected[] = {
      {"701", 480000.00111277267, 4200000.0049199282},
      {"601", 479999.99999872634, 4200000.0000118968},
      {"606", 479999.99930696556, 4200000.0040470451},
  };
  const ProgramRun run =
      Batch({"--model", "bilinear", "--transform", "@points.csv", "--decimals", "10", "@near.txt"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QList<QByteArray> lines = run.out.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 3);
  constexpr double kTolerance = 3e-9 + 5e-11;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QList<QByteArray> fields = lines[i].trimmed().split(',');
    ASSERT_EQ(fields.size(), 3) << lines[i].constData();
    EXPECT_EQ(fields[0], expected[i].id);
    EXPECT_NEAR(fields[1].toDouble(), expected[i].X, kTolerance) << expected[i].id;
    EXPECT_NEAR(fields[2].toDouble(), expected[i].Y, kTolerance) << expected[i].id;
  }
}

}  // namespace
}  // namespace coordconv
