// A GIS output (--transform OUTPUT of a GIS format, --layers) is written in
// a hidden folder beside its target, .NAME.XXXXXX, and renamed over it at
// the end. SIGINT, SIGTERM or SIGHUP while it is written removes that
// folder with what it holds, the target keeps its content, and the command
// ends by the signal itself.
#include <gtest/gtest.h>

#include <csignal>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "tests/support/FolderTest.h"
#include "tests/support/TestFiles.h"

namespace coordconv {
namespace {

using testing::ReadBytes;
using testing::SourcePath;
using testing::WriteBytes;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

class GisOutputSignalTest : public testing::FolderTest {
 protected:
  // The names in the test's folder, hidden ones too.
  QStringList Left() const {
    return QDir(dir_.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }

  // The command started on `args`, neither signal ignored whatever the test
  // inherits, as from a terminal.
  static void Start(QProcess& p, const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    // The results lines of many points would fill a pipe no one reads.
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setChildProcessModifier([] {
      for (const int s : kSignals) std::signal(s, SIG_DFL);
    });
    p.start(QStringLiteral(COORDCONV_BINARY_DIR "/coordconv2d-batch"), args);
  }

  // The hidden folder of `target`, once the writer has made a file in it (or
  // the drawing writer's temporary file, once it holds something);
  // empty when the command ends first or a minute passes.
  QString StagingFolder(const QProcess& p, const QString& target) const {
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && p.state() == QProcess::Running) {
      for (const QString& name : Left()) {
        if (name.startsWith(u'.' + target + u'.') && !QDir(Path(name)).isEmpty(QDir::Files))
          return name;
        // The program's own drawing writer stages a file beside the target.
        if (name == target + QStringLiteral(".part") && QFileInfo(Path(name)).size() > 0)
          return name;
      }
      QThread::msleep(1);
    }
    return QString();
  }

  // Ends the command by `signal` once its hidden folder has a file: the
  // folder is gone and the target as it was.
  void EndWhileWriting(QProcess& p, const QString& target, int signal) {
    const QString staging = StagingFolder(p, target);
    ASSERT_FALSE(staging.isEmpty())
        << "no hidden folder while it wrote; " << p.readAllStandardError().toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(p.processId()), signal), 0);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(QFile::exists(Path(staging))) << staging.toStdString();
  }
};

// The points come from standard input, held open by the test: the command
// waits in the middle of the output for more.
TEST_F(GisOutputSignalTest, TheTransformedPointsLeaveNothing) {
  struct Case {
    const char* target;
    QStringList options;
  };
  const QStringList crs = {"--crs", "EPSG:2100"};
  const Case cases[] = {{"out.gpkg", {}}, {"out.geojson", crs}, {"out.kml", crs}, {"out.dxf", {}}};
  // More than the reader takes at once, so that the writer has begun.
  QByteArray lines = "id,x,y\n";
  for (int i = 1; lines.size() < 2 * 1024 * 1024; ++i)
    lines += QByteArray::number(i) + ",7650.125,420.5\n";
  for (const Case& c : cases) {
    for (const int signal : kSignals) {
      const QString target = QString::fromLatin1(c.target);
      SCOPED_TRACE(target.toStdString() + ", signal " + std::to_string(signal));
      ASSERT_TRUE(WriteBytes(Path(target), "earlier\n"));
      QProcess p;
      Start(p, QStringList{"--model", "similarity", "--transform", "-"} + c.options +
                   QStringList{SourcePath(QStringLiteral("examples/example.txt")), Path(target)});
      ASSERT_TRUE(p.waitForStarted());
      p.write(lines);
      while (p.bytesToWrite() > 0 && p.state() == QProcess::Running) p.waitForBytesWritten(1000);
      EndWhileWriting(p, target, signal);
      EXPECT_EQ(Left(), QStringList{target});
      EXPECT_EQ(ReadBytes(Path(target)), "earlier\n");
      QFile::remove(Path(target));
    }
  }
}

// The layers of a fit of many control points take long enough to write
// that the signal comes while they are written.
TEST_F(GisOutputSignalTest, TheLayersLeaveNothing) {
  QByteArray control = "id,X,Y,x,y\n";
  for (int i = 0; i < 50000; ++i) {
    const double x = (i % 250) * 40.0 + (i % 7) * 0.125, y = (i / 250) * 40.0 + (i % 5) * 0.25;
    control += QByteArray::number(i + 1) + ',' + QByteArray::number(x * 1.0001 + 100.0, 'f', 3) +
               ',' + QByteArray::number(y * 1.0001 + 200.0 + (i % 3) * 0.01, 'f', 3) + ',' +
               QByteArray::number(x, 'f', 3) + ',' + QByteArray::number(y, 'f', 3) + '\n';
  }
  ASSERT_TRUE(WriteBytes(Path("control.csv"), control));
  struct Case {
    const char* option;  // --layers
    const char* target;  // what it writes: a file, or the folder of a shapefile
  };
  const Case cases[] = {{"out.gpkg", "out.gpkg"}, {"out.shp", "out"}};
  for (const Case& c : cases) {
    for (const int signal : kSignals) {
      const QString target = QString::fromLatin1(c.target);
      SCOPED_TRACE(target.toStdString() + ", signal " + std::to_string(signal));
      QProcess p;
      Start(p, {"--model", "affine", "--layers", Path(QString::fromLatin1(c.option)),
                Path("control.csv"), Path("report.txt")});
      ASSERT_TRUE(p.waitForStarted());
      p.closeWriteChannel();  // the acceptance question's empty answer accepts
      EndWhileWriting(p, target, signal);
      EXPECT_EQ(Left(), (QStringList{"control.csv", "report.txt"}));
      QFile::remove(Path("report.txt"));
    }
  }
}

}  // namespace
}  // namespace coordconv
