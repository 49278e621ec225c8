// The batch command's --plot: the picture in each format beside the report,
// refused names, and a picture that cannot be written.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "tests/support/ControlFiles.h"
#include "tests/support/TestFiles.h"

namespace coordconv {
namespace {

using testing::ProgramRun;
using testing::ReadBytes;
using testing::SourcePath;

// Runs the command with the given platform setting (none: unset) and no
// display; "@name" stands for a file of `dir`.
ProgramRun Batch(const QTemporaryDir& dir, const QStringList& args,
                 const char* platform = nullptr) {
  QStringList environment = {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                             QStringLiteral("QT_QPA_PLATFORM")};
  if (platform != nullptr)
    environment.append(QStringLiteral("QT_QPA_PLATFORM=") + QString::fromLatin1(platform));
  return testing::RunBatchCommand(testing::InFolder(dir, args), environment);
}

const QString kExample = SourcePath(QStringLiteral("examples/far-point.txt"));

TEST(BatchPlot, WritesEachFormatBesideTheSameReportAndOutput) {
  QTemporaryDir dir;
  const ProgramRun plain = Batch(dir, {"--model", "similarity", kExample, "@plain.txt"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err.constData();
  struct Case {
    const char* file;
    QByteArray start;
    const char* platform;  // what the environment asks for: the command draws offscreen anyway
  };
  const Case cases[] = {{"fit.png", QByteArray("\x89PNG\r\n\x1a\n", 8), nullptr},
                        {"fit.svg", "<?xml", "xcb"},
                        {"fit.pdf", "%PDF-", "offscreen"}};
  for (const Case& c : cases) {
    const ProgramRun r = Batch(dir,
                               {"--plot", QStringLiteral("@") + QString::fromLatin1(c.file),
                                "--model", "similarity", kExample, "@report.txt"},
                               c.platform);
    ASSERT_EQ(r.exitCode, 0) << c.file << ": " << r.err.constData();
    EXPECT_TRUE(r.err.isEmpty()) << c.file << ": " << r.err.constData();
    EXPECT_EQ(r.out, plain.out) << c.file;
    EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("report.txt"))),
              ReadBytes(dir.filePath(QStringLiteral("plain.txt"))));
    EXPECT_TRUE(ReadBytes(dir.filePath(QString::fromLatin1(c.file))).startsWith(c.start)) << c.file;
  }
  // --plot=FILE, and the rejected answer: the picture is of the fit all the
  // same.
  const ProgramRun r =
      Batch(dir, {"--plot=@fit2.png", "--answer", "n", "--model", "affine", kExample, "@r.txt"});
  EXPECT_EQ(r.exitCode, 0) << r.err.constData();
}

TEST(BatchPlot, WithTheJson) {
  QTemporaryDir dir;
  const ProgramRun json = Batch(dir, {"--model", "bilinear", "--json", kExample});
  ASSERT_EQ(json.exitCode, 0) << json.err.constData();
  const ProgramRun r =
      Batch(dir, {"--model", "bilinear", "--json", "--plot", "@fit.svg", kExample});
  EXPECT_EQ(r.exitCode, 0) << r.err.constData();
  EXPECT_EQ(r.out, json.out) << "the same JSON, and nothing else";
  EXPECT_TRUE(r.err.isEmpty()) << r.err.constData();
  EXPECT_TRUE(ReadBytes(dir.filePath(QStringLiteral("fit.svg"))).startsWith("<?xml"));
  // A picture that cannot be written: exit 4, and no JSON.
  const ProgramRun failed =
      Batch(dir, {"--model", "bilinear", "--json", "--plot", "@missing/fit.png", kExample});
  EXPECT_EQ(failed.exitCode, 4);
  EXPECT_TRUE(failed.out.isEmpty());
  EXPECT_TRUE(failed.err.contains("missing/fit.png")) << failed.err.constData();
}

TEST(BatchPlot, RefusedNamesAndUnwritablePlaces) {
  QTemporaryDir dir;
  // A name of another format is a usage error: nothing is computed or written.
  ProgramRun r =
      Batch(dir, {"--plot", "@fit.jpg", "--model", "similarity", kExample, "@report.txt"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains("--plot")) << r.err.constData();
  EXPECT_TRUE(r.out.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("report.txt"))));
  EXPECT_EQ(Batch(dir, {"--model", "similarity", "--plot"}).exitCode, 2) << "--plot needs a value";

  // A folder that does not exist: exit 4 with a message naming the file;
  // the report is written.
  const QString nowhere = dir.filePath(QStringLiteral("missing/fit.pdf"));
  r = Batch(dir, {"--plot", nowhere, "--model", "similarity", kExample, "@report.txt"});
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_TRUE(QString::fromUtf8(r.err).startsWith(QStringLiteral("coordconv2d-batch: ")));
  EXPECT_TRUE(QString::fromUtf8(r.err).contains(nowhere)) << r.err.constData();
  EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("report.txt"))));

  // A picture that is there already is replaced only by a whole one.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.png")));
  r = Batch(dir, {"--plot", "@taken.png", "--model", "similarity", kExample, "@report.txt"});
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("taken.png"))).isDir());

  // A refused solution draws nothing.
  ASSERT_TRUE(
      testing::WriteBytes(dir.filePath(QStringLiteral("line.txt")), testing::kCollinearFile));
  r = Batch(dir, {"--plot", "@line.svg", "--model", "affine", "@line.txt", "@report.txt"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("line.svg"))));
}

}  // namespace
}  // namespace coordconv
