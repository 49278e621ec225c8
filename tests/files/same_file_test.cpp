#include "files/SameFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace coordconv {
namespace {

TEST(SameFile, NamesOfOneFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("points.txt"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
  ASSERT_TRUE(QFile::link(file, dir.filePath(QStringLiteral("link.txt"))));
  ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                   QFile::encodeName(dir.filePath(QStringLiteral("hard.txt"))).constData()),
            0);

  struct Case {
    const char* other;
    bool same;
  } cases[] = {
      {"points.txt", true},      {"sub/../points.txt", true},
      {"./points.txt", true},    {"link.txt", true},
      {"hard.txt", true},        {"other.txt", false},
      {"sub/points.txt", false}, {"sub", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SameFile(file, dir.filePath(QString::fromLatin1(c.other))), c.same) << c.other;
}

TEST(SameFile, FilesNotYetThere) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
  ASSERT_TRUE(
      QFile::link(dir.filePath(QStringLiteral("sub")), dir.filePath(QStringLiteral("via"))));
  EXPECT_TRUE(SameFile(dir.filePath(QStringLiteral("sub/new.txt")),
                       dir.filePath(QStringLiteral("via/new.txt"))));
  EXPECT_FALSE(SameFile(dir.filePath(QStringLiteral("sub/new.txt")),
                        dir.filePath(QStringLiteral("sub/new2.txt"))));
  // A link to a file not yet there names the file it would create, through
  // a chain of links, each relative to its own folder.
  ASSERT_EQ(::symlink("report.txt", QFile::encodeName(dir.filePath("gcp.points")).constData()), 0);
  ASSERT_EQ(::symlink("../report.txt", QFile::encodeName(dir.filePath("sub/up")).constData()), 0);
  ASSERT_EQ(::symlink("sub/up", QFile::encodeName(dir.filePath("chain")).constData()), 0);
  for (const char* link : {"gcp.points", "chain", "sub/up"}) {
    EXPECT_TRUE(SameFile(dir.filePath(QStringLiteral("report.txt")), dir.filePath(link))) << link;
    EXPECT_FALSE(SameFile(dir.filePath(QStringLiteral("sub/report.txt")), dir.filePath(link)))
        << link;
  }
  EXPECT_FALSE(SameFile(QString(), QString()));
  EXPECT_FALSE(SameFile(dir.filePath(QStringLiteral("sub/new.txt")), QString()));
}

}  // namespace
}  // namespace coordconv
