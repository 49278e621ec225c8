#include "tests/support/TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace coordconv::testing {

QString SourcePath(const QString& relative) {
  return QStringLiteral(COORDCONV_SOURCE_DIR "/") + relative;
}

QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return f.write(bytes) == bytes.size() && f.flush();
}

CommandOutcome RunBatchCommand(const QStringList& args, const QStringList& environment) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) env.remove(QString::fromLatin1(name));
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  for (const QString& setting : environment) {
    const qsizetype eq = setting.indexOf(u'=');
    if (eq < 0)
      env.remove(setting);
    else
      env.insert(setting.left(eq), setting.mid(eq + 1));
  }
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(COORDCONV_BINARY_DIR "/coordconv2d-batch"), args);
  CommandOutcome r;
  if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit) return r;
  r.exitCode = p.exitCode();
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  return r;
}

}  // namespace coordconv::testing
