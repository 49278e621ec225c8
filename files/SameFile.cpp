#include "files/SameFile.h"

#include <filesystem>
#include <system_error>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "files/OutputTarget.h"

namespace coordconv {
namespace {

QString ResolvedPath(const QString& path) {
  if (const QString canonical = QFileInfo(path).canonicalFilePath(); !canonical.isEmpty())
    return canonical;
  // A link to a file that does not exist yet stands for the file that
  // writing through it would create.
  const QFileInfo info(
      QFile::decodeName(QByteArray::fromStdString(ExamineOutput(path).path.string())));
  const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
  return QDir(folder.isEmpty() ? info.absolutePath() : folder).filePath(info.fileName());
}

}  // namespace

bool SameFile(const QString& a, const QString& b) {
  if (a.isEmpty() || b.isEmpty()) return false;
  if (ResolvedPath(a) == ResolvedPath(b)) return true;
  std::error_code error;
  const bool same =
      std::filesystem::equivalent(std::filesystem::path(QFile::encodeName(a).toStdString()),
                                  std::filesystem::path(QFile::encodeName(b).toStdString()), error);
  return !error && same;
}

}  // namespace coordconv
