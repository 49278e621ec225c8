// Outputs of the batch command that name one of its inputs or another of its
// outputs, however spelled (a symbolic or a hard link): a usage error, exit
// status 2, before anything is read or written, so that no picture replaces
// the control file or the report and no points replace their own file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <system_error>

#include <QDir>
#include <QFile>

#include <unistd.h>

#include "batch/BatchTexts.h"
#include "tests/support/FolderTest.h"
#include "tests/support/TestFiles.h"

namespace coordconv {
namespace {

using testing::ProgramRun;
using testing::ReadBytes;
using testing::SourcePath;
using testing::WriteBytes;

class OutputNamesTest : public testing::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    ASSERT_TRUE(WriteBytes(Path("example.txt"),
                           ReadBytes(SourcePath(QStringLiteral("examples/example.txt")))));
    ASSERT_TRUE(WriteBytes(Path("report.png"), "an earlier report\r\n"));
    ASSERT_TRUE(WriteBytes(Path("points.csv"), "id,x,y\r\n15,7650,420\r\n"));
    // Other names of the input, of the report and of the points file, with
    // a picture's extension where --plot takes them.
    ASSERT_TRUE(QFile::link(Path("example.txt"), Path("input.png")));
    ASSERT_TRUE(QFile::link(Path("report.png"), Path("report-link.svg")));
    ASSERT_TRUE(QFile::link(Path("points.csv"), Path("points-link.csv")));
    std::error_code error;
    std::filesystem::create_hard_link(Path("example.txt").toStdString(),
                                      Path("input-hard.pdf").toStdString(), error);
    hardLinks_ = !error;
  }

  // Every file of the folder with its bytes.
  std::map<QString, QByteArray> Files() const {
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden))
      files[name] = ReadBytes(Path(name));
    return files;
  }

  bool hardLinks_ = false;
};

TEST_F(OutputNamesTest, AnOutputNamingAnotherFileOfTheCommandIsAUsageError) {
  struct Case {
    QStringList args;
    QString err;  // the first line of standard error, after the program's name
  };
  const QString input = QStringLiteral("INPUT"), report = QStringLiteral("REPORT"),
                plot = QStringLiteral("--plot FILE");
  const QString pictureOverPoints = SameFileText(input, plot, kPictureHeld, kPointsHeld);
  const QString pictureOverReport = SameFileText(report, plot, kPictureHeld, kReportHeld);
  std::vector<Case> cases = {
      {{"--model", "affine", "--plot", "@input.png", "@example.txt", "@report.txt"},
       pictureOverPoints},
      {{"--model", "affine", "--append", "--plot", "@report.png", "@example.txt", "@report.png"},
       pictureOverReport},
      {{"--model", "affine", "--plot", "@report-link.svg", "@example.txt", "@report.png"},
       pictureOverReport},
      {{"--model", "affine", "--plot", "@./input.png", "@example.txt", "@report.png"},
       pictureOverPoints},
      {{"--model", "affine", "--json", "--plot", "@input.png", "@example.txt"}, pictureOverPoints},
      {{"--model", "affine", "--transform", "@points.csv", "@example.txt", "@points-link.csv"},
       OutputIsInputText()},
      {{"--model", "affine", "--transform", "@points.csv", "@example.txt", "@input.png"},
       OutputIsInputText()},
  };
  if (hardLinks_) {
    cases.push_back({{"--model", "affine", "--plot", "@input-hard.pdf", "@example.txt", "@r.txt"},
                     pictureOverPoints});
  }
  const std::map<QString, QByteArray> before = Files();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(u' ').toStdString());
    const ProgramRun r = Batch(c.args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(QString::fromUtf8(r.err).section(u'\n', 0, 0) + u'\n', MessageLine(c.err));
    EXPECT_TRUE(r.err.endsWith(QByteArrayView(kBatchUsage)));
    EXPECT_TRUE(r.out.isEmpty()) << "nothing read";
    EXPECT_EQ(Files(), before) << "nothing written";
  }
}

// A link to a file that does not exist yet names the file that writing
// through it would create: through a chain of links, each relative to its
// own folder, an output that would land on another is refused as well.
TEST_F(OutputNamesTest, ALinkToAFileNotYetThereNamesThatFile) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("sub")));
  const auto link = [&](const char* to, const char* name) {
    return ::symlink(to, QFile::encodeName(Path(QString::fromLatin1(name))).constData()) == 0;
  };
  ASSERT_TRUE(link("r.txt", "g.points"));
  ASSERT_TRUE(link("../r.txt", "sub/up.png"));
  ASSERT_TRUE(link("sub/up.png", "chain.png"));
  ASSERT_TRUE(link("fit.png", "fit-link.pdf"));
  const QString report = QStringLiteral("REPORT");
  struct Case {
    QStringList args;
    QString err;
  };
  const Case cases[] = {
      {{"--model", "affine", "--gcp-out", "@g.points", "@example.txt", "@r.txt"},
       SameFileText(report, QStringLiteral("--gcp-out FILE"), kControlPointsHeld, kReportHeld)},
      {{"--model", "affine", "--plot", "@chain.png", "@example.txt", "@r.txt"},
       SameFileText(report, QStringLiteral("--plot FILE"), kPictureHeld, kReportHeld)},
      {{"--model", "affine", "--plot", "@fit.png", "--pdf", "@fit-link.pdf", "@example.txt",
        "@other.txt"},
       SameFileText(QStringLiteral("--plot FILE"), QStringLiteral("--pdf FILE"), kPdfReportHeld,
                    kPictureHeld)},
  };
  const std::map<QString, QByteArray> before = Files();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(u' ').toStdString());
    const ProgramRun r = Batch(c.args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(QString::fromUtf8(r.err).section(u'\n', 0, 0) + u'\n', MessageLine(c.err));
    EXPECT_EQ(Files(), before) << "nothing written";
    for (const char* name : {"r.txt", "fit.png", "other.txt"})
      EXPECT_FALSE(QFile::exists(Path(QString::fromLatin1(name)))) << name;
  }
}

// Files of their own are no such error: the report, the picture and the
// points beside the inputs are written.
TEST_F(OutputNamesTest, FilesOfTheirOwnAreWritten) {
  EXPECT_EQ(
      Batch({"--model", "affine", "--plot", "@fit.png", "@example.txt", "@report.txt"}).exitCode,
      0);
  EXPECT_TRUE(ReadBytes(Path("fit.png")).startsWith("\x89PNG"));
  EXPECT_FALSE(ReadBytes(Path("report.txt")).isEmpty());
  EXPECT_EQ(Batch({"--model", "affine", "--transform", "@points.csv", "@example.txt", "@new.csv"})
                .exitCode,
            0);
  EXPECT_EQ(ReadBytes(Path("example.txt")),
            ReadBytes(SourcePath(QStringLiteral("examples/example.txt"))));
}

}  // namespace
}  // namespace coordconv
