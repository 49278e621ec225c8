#include "files/OutputTarget.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace coordconv {
namespace {

TEST(OutputTarget, KindsAndTheEndOfLinks) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto at = [&](const char* name) { return QFile::encodeName(dir.filePath(name)); };
  QFile f(dir.filePath(QStringLiteral("file.txt")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
  ASSERT_EQ(::mkfifo(at("pipe").constData(), 0600), 0);
  ASSERT_EQ(::symlink("file.txt", at("to-file").constData()), 0);
  ASSERT_EQ(::symlink("pipe", at("to-pipe").constData()), 0);
  ASSERT_EQ(::symlink("new.txt", at("to-new").constData()), 0);
  ASSERT_EQ(::symlink("../new.txt", at("sub/up").constData()), 0);
  ASSERT_EQ(::symlink("sub/up", at("chain").constData()), 0);
  ASSERT_EQ(::symlink("loop-b", at("loop-a").constData()), 0);
  ASSERT_EQ(::symlink("loop-a", at("loop-b").constData()), 0);
  ASSERT_EQ(::symlink("/dev/null", at("to-null").constData()), 0);

  struct Case {
    const char* name;
    TargetKind kind;
    const char* end;  // the end of the links, in the test's folder
  };
  const Case cases[] = {
      {"missing.txt", TargetKind::Missing, "missing.txt"},
      {"file.txt", TargetKind::Regular, "file.txt"},
      {"sub", TargetKind::Folder, "sub"},
      {"pipe", TargetKind::Fifo, "pipe"},
      {"to-file", TargetKind::Regular, "file.txt"},
      {"to-pipe", TargetKind::Fifo, "pipe"},
      {"to-new", TargetKind::Missing, "new.txt"},
      {"chain", TargetKind::Missing, "sub/../new.txt"},
      {"loop-a", TargetKind::Other, nullptr},
      {"to-null", TargetKind::Device, nullptr},
  };
  for (const Case& c : cases) {
    const OutputTarget t = ExamineOutput(dir.filePath(QString::fromLatin1(c.name)));
    EXPECT_EQ(t.kind, c.kind) << c.name;
    if (c.end != nullptr) {
      EXPECT_EQ(t.path.lexically_normal(),
                SystemPath(dir.filePath(QString::fromLatin1(c.end))).lexically_normal())
          << c.name;
    }
  }
  EXPECT_EQ(ExamineOutput(std::filesystem::path("/dev/null")).kind, TargetKind::Device);
  EXPECT_TRUE(IsStream(TargetKind::Fifo));
  EXPECT_TRUE(IsStream(TargetKind::Device));
  EXPECT_FALSE(IsStream(TargetKind::Regular));
  EXPECT_FALSE(IsStream(TargetKind::Missing));
}

}  // namespace
}  // namespace coordconv
