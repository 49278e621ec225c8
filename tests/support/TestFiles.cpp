#include "tests/support/TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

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

ProgramRun RunProgram(const QString& program, const QStringList& args,
                      const QProcessEnvironment& env, int msecs) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(program, args);
  ProgramRun r;
  if (!p.waitForFinished(msecs)) return r;
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  return r;
}

ProgramRun RunBatchCommand(const QStringList& args, const QStringList& environment) {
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
  // No time limit of its own: ctest's ends a run that hangs.
  return RunProgram(QStringLiteral(COORDCONV_BINARY_DIR "/coordconv2d-batch"), args, env, -1);
}

QStringList InFolder(const QTemporaryDir& dir, QStringList args) {
  for (QString& a : args)
    if (a.startsWith(u'@')) a = dir.filePath(a.mid(1));
  return args;
}

}  // namespace coordconv::testing
