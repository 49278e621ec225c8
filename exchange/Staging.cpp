#include "exchange/Staging.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace coordconv::exchange {
namespace fs = std::filesystem;

QString SystemReason(int error) {
  return QString::fromStdString(std::generic_category().message(error));
}

namespace {

QString Shown(const fs::path& p) { return QString::fromStdString(p.string()); }

// The file a chain of symbolic links ends at (the path itself when it is no
// link); none for a chain that loops or is too long.
std::optional<fs::path> Resolved(fs::path p) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(p, error))) return p;
    const fs::path next = fs::read_symlink(p, error);
    if (error) return std::nullopt;
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  return std::nullopt;
}

// Copies the file `from` into the FIFO or device `to`, from its start to its
// end; the reason on failure.
Expected<void, QString> CopyInto(const fs::path& from, const fs::path& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Unexpected<QString>{SystemReason(errno)};
  const int out = ::open(to.c_str(), O_WRONLY | O_CLOEXEC);
  if (out < 0) {
    const int error = errno;
    ::close(in);
    return Unexpected<QString>{SystemReason(error)};
  }
  int error = 0;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) error = errno;
      break;
    }
    for (ssize_t done = 0; done < n && error == 0;) {
      const ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0)
        error = w < 0 ? errno : EIO;
      else
        done += w;
    }
    if (error != 0) break;
  }
  ::close(in);
  if (::close(out) != 0 && error == 0) error = errno;
  if (error != 0) return Unexpected<QString>{SystemReason(error)};
  return {};
}

}  // namespace

Expected<StagedTarget, QString> StagedTarget::Prepare(const fs::path& given, bool folder,
                                                      bool streams) {
  const std::optional<fs::path> resolved = folder ? std::optional(given) : Resolved(given);
  if (!resolved) return Unexpected<QString>{SystemReason(ELOOP)};
  StagedTarget s;
  s.target_ = *resolved;
  s.folder_ = folder;
  std::error_code error;
  const fs::file_status status = fs::status(s.target_, error);
  if (fs::exists(status)) {
    s.targetExists_ = true;
    const bool stream =
        fs::is_fifo(status) || fs::is_character_file(status) || fs::is_block_file(status);
    if (stream && !streams)
      return Unexpected<QString>{
          QStringLiteral("%1 is a FIFO or a device, and this format is written only into a "
                         "file that can be read back and rewritten in place")
              .arg(Shown(s.target_))};
    if (folder && !fs::is_directory(status))
      return Unexpected<QString>{
          QStringLiteral("%1 is there and is not a folder").arg(Shown(s.target_))};
    if (!folder && fs::is_directory(status))
      return Unexpected<QString>{QStringLiteral("%1 is a folder").arg(Shown(s.target_))};
    if (!folder && !stream && !fs::is_regular_file(status))
      return Unexpected<QString>{
          QStringLiteral("%1 is not a regular file: it is not written").arg(Shown(s.target_))};
    if (::access(s.target_.c_str(), W_OK) != 0) return Unexpected<QString>{SystemReason(errno)};
    s.stream_ = stream;
    if (!folder && !stream) s.keepPermissions_ = status.permissions();
  }
  fs::path parent = s.target_.parent_path();
  if (parent.empty()) parent = ".";
  std::string leaf(".");
  leaf += s.target_.filename().string();
  leaf += ".XXXXXX";
  const std::string pattern = (parent / leaf).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) return Unexpected<QString>{SystemReason(errno)};
  s.temporary_ = fs::path(name.data());
  s.onSignal_ = std::make_unique<pointfile::RemovedOnSignal>(
      s.temporary_.string(), pointfile::RemovedOnSignal::What::Folder);
  return s;
}

StagedTarget::StagedTarget(StagedTarget&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      folder_(other.folder_),
      targetExists_(other.targetExists_),
      stream_(other.stream_),
      onSignal_(std::move(other.onSignal_)),
      keepPermissions_(other.keepPermissions_) {
  other.temporary_.clear();
}

StagedTarget::~StagedTarget() {
  if (temporary_.empty()) return;
  std::error_code error;
  fs::remove_all(temporary_, error);
  onSignal_.reset();
}

fs::path StagedTarget::WritePath() const {
  return folder_ ? temporary_ : temporary_ / target_.filename();
}

Expected<void, QString> StagedTarget::Commit() {
  const auto failed = [](const QString& reason) { return Unexpected<QString>{reason}; };
  std::error_code error;
  if (!folder_) {
    const fs::path written = WritePath();
    if (stream_) return CopyInto(written, target_);
    if (keepPermissions_) fs::permissions(written, *keepPermissions_, error);
    if (::rename(written.c_str(), target_.c_str()) != 0) return failed(SystemReason(errno));
    return {};
  }
  if (!targetExists_) {
    // The folder as mkdir would make it: mkdtemp made it for the user alone.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(temporary_.c_str(), 0777 & ~mask);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return failed(SystemReason(errno));
    temporary_.clear();
    onSignal_.reset();
    return {};
  }
  // Into the folder that is there, file by file.
  for (const fs::directory_entry& entry : fs::directory_iterator(temporary_, error)) {
    const fs::path to = target_ / entry.path().filename();
    if (::rename(entry.path().c_str(), to.c_str()) != 0) return failed(SystemReason(errno));
  }
  if (error) return failed(QString::fromStdString(error.message()));
  return {};
}

}  // namespace coordconv::exchange
