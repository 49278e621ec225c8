// What an installation holds: `cmake --install` into a scratch prefix, with
// and without DESTDIR, gives exactly the layout the Debian package is made
// of, and the files in it are the ones a desktop and man(1) expect.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "tests/support/TestFiles.h"

namespace coordconv {
namespace {

using testing::ProgramRun;
using testing::ReadBytes;
using testing::RunProgram;
using testing::SourcePath;

// Every regular file below root, as paths relative to it.
std::set<std::string> FilesBelow(const QString& root) {
  std::set<std::string> files;
  QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) files.insert(QDir(root).relativeFilePath(it.next()).toStdString());
  return files;
}

std::string Joined(const std::set<std::string>& files) {
  std::string text;
  for (const std::string& f : files) text += (text.empty() ? "" : ", ") + f;
  return text;
}

std::set<std::string> ExpectedLayout() {
  std::set<std::string> files = {
      "bin/coordconv2d",
      "bin/coordconv2d-batch",
      "share/applications/coordconv2d.desktop",
      "share/icons/hicolor/scalable/apps/coordconv2d.svg",
      "share/metainfo/coordconv2d.metainfo.xml",
      "share/doc/coordconv2d/README.md",
      "share/doc/coordconv2d/copyright",
      "share/doc/coordconv2d/changelog.gz",
      "share/doc/coordconv2d/examples/example.txt",
      COORDCONV_INSTALL_LIBDIR "/coordconv2d/libcoordconv2d-picture.so",
      COORDCONV_INSTALL_LIBDIR "/coordconv2d/libcoordconv2d-exchange.so",
      COORDCONV_INSTALL_LIBDIR "/coordconv2d/libcoordconv2d-pdf.so",
  };
  if (COORDCONV_MANPAGES) {
    files.insert("share/man/man1/coordconv2d.1.gz");
    files.insert("share/man/man1/coordconv2d-batch.1.gz");
  }
  return files;
}

// A gzip member as Debian wants it (gzip -9n): no file name and no time
// stamp in the header, so that the same sources give the same bytes.
void ExpectReproducibleGzip(const QString& path) {
  const QByteArray bytes = ReadBytes(path);
  ASSERT_GE(bytes.size(), 18) << path.toStdString();
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x1f) << path.toStdString();
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0x8b) << path.toStdString();
  EXPECT_EQ(bytes[3] & 0x08, 0) << "a file name is stored in " << path.toStdString();
  EXPECT_EQ(bytes.mid(4, 4), QByteArray(4, '\0')) << "a time stamp in " << path.toStdString();
}

struct InstallCase {
  const char* name;
  bool destdir;  // DESTDIR=<scratch> with the prefix /usr, as packages are staged
};

void PrintTo(const InstallCase& c, std::ostream* os) { *os << c.name; }

class InstallLayout : public ::testing::TestWithParam<InstallCase> {};

TEST_P(InstallLayout, HoldsExactlyThePackagedFiles) {
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  QString prefix = scratch.path();
  QString root = scratch.path();
  if (GetParam().destdir) {
    env.insert(QStringLiteral("DESTDIR"), scratch.path());
    prefix = QStringLiteral("/usr");
    root = scratch.filePath(QStringLiteral("usr"));
  } else {
    env.remove(QStringLiteral("DESTDIR"));
  }
  const ProgramRun install =
      RunProgram(QStringLiteral(COORDCONV_CMAKE_COMMAND),
                 {QStringLiteral("--install"), QStringLiteral(COORDCONV_BINARY_DIR),
                  QStringLiteral("--prefix"), prefix},
                 env);
  ASSERT_EQ(install.exitCode, 0) << install.out.toStdString() << install.err.toStdString();

  const QString base = QDir(scratch.path()).relativeFilePath(root);
  std::set<std::string> missing;
  for (const std::string& f : ExpectedLayout())
    missing.insert(QDir::cleanPath(base + u'/' + QString::fromStdString(f)).toStdString());
  std::set<std::string> unexpected;
  for (const std::string& f : FilesBelow(scratch.path()))
    if (!missing.erase(f)) unexpected.insert(f);
  EXPECT_TRUE(missing.empty()) << "not installed: " << Joined(missing);
  EXPECT_TRUE(unexpected.empty()) << "installed but not expected: " << Joined(unexpected);

  const QDir at(root);
  for (const char* program : {"bin/coordconv2d", "bin/coordconv2d-batch"}) {
    const QFileInfo info(at.filePath(QString::fromLatin1(program)));
    EXPECT_TRUE(info.isExecutable()) << program;
    EXPECT_TRUE(info.permissions() & QFile::ExeOther) << program << " is not executable by all";
  }
  // Documentation and data are copies of the sources, readable by everyone.
  for (const auto& [installed, source] :
       {std::pair{"share/doc/coordconv2d/examples/example.txt", "examples/example.txt"},
        std::pair{"share/doc/coordconv2d/README.md", "README.md"},
        std::pair{"share/applications/coordconv2d.desktop", "ui/coordconv2d.desktop"},
        std::pair{"share/icons/hicolor/scalable/apps/coordconv2d.svg", "ui/coordconv2d.svg"},
        std::pair{"share/metainfo/coordconv2d.metainfo.xml",
                  "packaging/coordconv2d.metainfo.xml"}}) {
    const QString path = at.filePath(QString::fromLatin1(installed));
    EXPECT_TRUE(ReadBytes(path) == ReadBytes(SourcePath(QString::fromLatin1(source))))
        << installed << " is not a copy of " << source;
    EXPECT_TRUE(QFileInfo(path).permissions() & QFile::ReadOther) << installed;
  }
  ExpectReproducibleGzip(at.filePath(QStringLiteral("share/doc/coordconv2d/changelog.gz")));

  // The installed batch command finds its picture module where it was
  // installed.
  if (!GetParam().destdir) {
    const QString picture = scratch.filePath(QStringLiteral("fit.png"));
    const ProgramRun plot =
        RunProgram(at.filePath(QStringLiteral("bin/coordconv2d-batch")),
                   {QStringLiteral("--model"), QStringLiteral("similarity"),
                    QStringLiteral("--json"), QStringLiteral("--plot"), picture,
                    at.filePath(QStringLiteral("share/doc/coordconv2d/examples/example.txt"))},
                   env);
    EXPECT_EQ(plot.exitCode, 0) << plot.err.toStdString();
    EXPECT_TRUE(ReadBytes(picture).startsWith("\x89PNG")) << plot.err.toStdString();
  }
  if (COORDCONV_MANPAGES) {
    ExpectReproducibleGzip(at.filePath(QStringLiteral("share/man/man1/coordconv2d.1.gz")));
    ExpectReproducibleGzip(at.filePath(QStringLiteral("share/man/man1/coordconv2d-batch.1.gz")));
  }
}

// GDAL is the exchange module's alone: the package depends on Debian's
// libgdal through the module (dpkg-shlibdeps reads it as cpack does), and
// neither program links it, so that their other runs never load it.
TEST(PackagingExchange, GdalComesWithTheModuleAlone) {
  const QString module = QStringLiteral(COORDCONV_BINARY_DIR "/libcoordconv2d-exchange.so");
  const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
  if (readelf.isEmpty()) GTEST_SKIP() << "readelf is not installed (binutils)";
  const auto needed = [&readelf](const QString& file) {
    return RunProgram(readelf, {QStringLiteral("-d"), file}).out;
  };
  EXPECT_TRUE(needed(module).contains("libgdal.so")) << "the module links GDAL";
  for (const char* program : {"coordconv2d", "coordconv2d-batch"}) {
    const QByteArray dynamic =
        needed(QStringLiteral(COORDCONV_BINARY_DIR "/") + QString::fromLatin1(program));
    EXPECT_TRUE(dynamic.contains("libQt6Core")) << program;
    EXPECT_FALSE(dynamic.contains("libgdal")) << program << " links GDAL itself";
    EXPECT_FALSE(dynamic.contains("libproj")) << program << " links PROJ itself";
  }
  const QString shlibdeps = QStandardPaths::findExecutable(QStringLiteral("dpkg-shlibdeps"));
  if (shlibdeps.isEmpty()) GTEST_SKIP() << "dpkg-shlibdeps is not installed (dpkg-dev)";
  // dpkg-shlibdeps wants a source package around the files, as cpack
  // gives it one.
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  ASSERT_TRUE(QDir(scratch.path()).mkdir(QStringLiteral("debian")));
  ASSERT_TRUE(
      testing::WriteBytes(scratch.filePath(QStringLiteral("debian/control")),
                          "Source: coordconv2d\n\nPackage: coordconv2d\nArchitecture: any\n"));
  QProcess p;
  p.setWorkingDirectory(scratch.path());
  p.start(shlibdeps, {QStringLiteral("-O"), module});
  ASSERT_TRUE(p.waitForFinished(120000));
  const QString depends = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("\\blibgdal\\d+\\b")).match(depends).hasMatch())
      << depends.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Packaging, InstallLayout,
                         ::testing::Values(InstallCase{"Prefix", false},
                                           InstallCase{"DestDir", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The version a release is known by is the same everywhere: the build, the
// software centres' entry and the package's changelog.
TEST(PackagingVersion, MetainfoAndChangelogNameTheProjectVersion) {
  const QString version = QStringLiteral(COORDCONV_PROJECT_VERSION);
  const QString metainfo = QString::fromUtf8(
      ReadBytes(SourcePath(QStringLiteral("packaging/coordconv2d.metainfo.xml"))));
  const QRegularExpressionMatch release =
      QRegularExpression(QStringLiteral("<release version=\"([^\"]+)\"")).match(metainfo);
  ASSERT_TRUE(release.hasMatch());
  EXPECT_EQ(release.captured(1).toStdString(), version.toStdString())
      << "the newest <release> of the metainfo file comes first";

  const QString changelog =
      QString::fromUtf8(ReadBytes(SourcePath(QStringLiteral("packaging/changelog"))));
  const QRegularExpressionMatch entry =
      QRegularExpression(QStringLiteral("^coordconv2d \\(([^)]+)\\)")).match(changelog);
  ASSERT_TRUE(entry.hasMatch());
  EXPECT_EQ(entry.captured(1).toStdString(), version.toStdString());
}

// The software centres' entry is valid AppStream and names the desktop
// entry that is installed beside it.
TEST(PackagingMetainfo, ValidatesAndNamesTheDesktopEntry) {
  const QString metainfo = SourcePath(QStringLiteral("packaging/coordconv2d.metainfo.xml"));
  const QString text = QString::fromUtf8(ReadBytes(metainfo));
  EXPECT_TRUE(text.contains(
      QStringLiteral("<launchable type=\"desktop-id\">coordconv2d.desktop</launchable>")));
  EXPECT_TRUE(text.contains(QStringLiteral("<id>coordconv2d</id>")));

  const QString tool = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
  if (tool.isEmpty()) GTEST_SKIP() << "appstreamcli is not installed (Debian package appstream)";
  // The identifier is the desktop entry's name, which the program gives the
  // desktop as its own, rather than a reverse domain name: the one remark
  // of the validator, which is therefore shown but not counted.
  const ProgramRun check = RunProgram(
      tool, {QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--pedantic"),
             QStringLiteral("--override=cid-desktopapp-is-not-rdns=info"), metainfo});
  EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
}

}  // namespace
}  // namespace coordconv
