#include "tests/support/TestFiles.h"

#include <QFile>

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

}  // namespace coordconv::testing
