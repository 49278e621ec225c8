// The warp of a scan with its control points as two lists matched by
// identifier (--reference and --measured in place of INPUT), through the
// built command: the same GeoTIFF as from one control file of the same
// points, and the usage errors of the lists.
#include <gtest/gtest.h>

#include <QFile>

#include "tests/support/FolderTest.h"
#include "tests/support/TestFiles.h"

namespace coordconv {
namespace {

using testing::ProgramRun;
using testing::ReadBytes;
using testing::RunBatchCommand;
using testing::WriteBytes;

class WarpListsTest : public testing::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    // A 40 x 20 grey scan (a binary PGM, which GDAL reads) without a
    // geotransform: measured in pixels, x = column, y = -row.
    QByteArray scan = "P5\n40 20\n255\n";
    for (int r = 0; r < 20; ++r)
      for (int c = 0; c < 40; ++c) scan += static_cast<char>((7 * c + 13 * r) % 256);
    ASSERT_TRUE(WriteBytes(Path("scan.pgm"), scan));
    // Four corners of the sheet on a 0.5-unit grid.
    ASSERT_TRUE(
        WriteBytes(Path("reference.txt"), "1 1002 1995\n2 1018 1995\n3 1018 1991\n4 1002 1991\n"));
    ASSERT_TRUE(WriteBytes(Path("measured.txt"), "1 4 -10\n2 36 -10\n3 36 -18\n4 4 -18\n"));
    ASSERT_TRUE(WriteBytes(Path("control.csv"),
                           "id,X,Y,x,y\n1,1002,1995,4,-10\n2,1018,1995,36,-10\n"
                           "3,1018,1991,36,-18\n4,1002,1991,4,-18\n"));
  }
};

TEST_F(WarpListsTest, TwoListsWarpAsOneControlFileOfTheSamePoints) {
  const QStringList fit = {"--model", "affine", "--warp", Path("scan.pgm")};
  const ProgramRun lists =
      RunBatchCommand(fit + QStringList{"--reference", Path("reference.txt"), "--measured",
                                        Path("measured.txt"), Path("lists.tif")});
  ASSERT_EQ(lists.exitCode, 0) << lists.err.toStdString();
  const ProgramRun file = RunBatchCommand(fit + QStringList{Path("control.csv"), Path("file.tif")});
  ASSERT_EQ(file.exitCode, 0) << file.err.toStdString();
  const QByteArray warped = ReadBytes(Path("lists.tif"));
  EXPECT_TRUE(warped.startsWith("II*"));
  EXPECT_EQ(warped, ReadBytes(Path("file.tif")));
}

TEST_F(WarpListsTest, ListsGoTogetherAndNameNoOutput) {
  struct Case {
    QStringList args;
    const char* what;
  };
  const QStringList fit = {"--model", "affine", "--warp", Path("scan.pgm")};
  const Case cases[] = {
      {fit + QStringList{"--reference", Path("reference.txt"), Path("out.tif")},
       "the reference list without the measured one"},
      {fit + QStringList{"--reference", Path("reference.txt"), "--measured", Path("measured.txt"),
                         Path("measured.tif")},
       "an output that is another name of the measured list"},
  };
  ASSERT_TRUE(QFile::link(Path("measured.txt"), Path("measured.tif")));
  for (const Case& c : cases) {
    const ProgramRun run = RunBatchCommand(c.args);
    EXPECT_EQ(run.exitCode, 2) << c.what << ": " << run.err.toStdString();
  }
  EXPECT_EQ(ReadBytes(Path("measured.txt")), "1 4 -10\n2 36 -10\n3 36 -18\n4 4 -18\n");
}

}  // namespace
}  // namespace coordconv
