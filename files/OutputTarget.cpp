#include "files/OutputTarget.h"

#include <sys/stat.h>

#include <string>
#include <system_error>

#include <QByteArray>
#include <QFile>

namespace coordconv {
namespace fs = std::filesystem;

namespace {

// Links followed at most, as the system itself follows them.
constexpr int kMostLinks = 40;

}  // namespace

OutputTarget ExamineOutput(const fs::path& path) {
  OutputTarget t;
  t.path = path;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(t.path.c_str(), &st) != 0) {
      t.kind = TargetKind::Missing;
      return t;
    }
    if (S_ISLNK(st.st_mode)) {
      std::error_code error;
      const fs::path to = fs::read_symlink(t.path, error);
      if (error || hops >= kMostLinks) {
        t.kind = TargetKind::Other;
        return t;
      }
      t.path = to.is_absolute() ? to : t.path.parent_path() / to;
      continue;
    }
    t.kind = S_ISREG(st.st_mode)                          ? TargetKind::Regular
             : S_ISDIR(st.st_mode)                        ? TargetKind::Folder
             : S_ISFIFO(st.st_mode)                       ? TargetKind::Fifo
             : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? TargetKind::Device
                                                          : TargetKind::Other;
    return t;
  }
}

OutputTarget ExamineOutput(const QString& path) { return ExamineOutput(SystemPath(path)); }

fs::path SystemPath(const QString& path) {
  const QByteArray bytes = QFile::encodeName(path);
  return fs::path(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace coordconv
