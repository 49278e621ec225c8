// TransformFile (PointFile.h): the output written to a temporary file beside
// it and renamed over it at the end, or written directly when it is a
// stream.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <system_error>

#if __has_include(<unistd.h>)
#include <unistd.h>
#define COORDCONV_HAVE_FSYNC 1
#endif
#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/stat.h>
#define COORDCONV_POSIX 1
#endif

#include "pointfile/PointFile.h"
#include "pointfile/RemovedOnSignal.h"

namespace coordconv::pointfile {

namespace {

// An output that exists: what the replacement keeps of it.
struct ExistingOutput {
  bool exists = false;
  bool regular = false;
#ifdef COORDCONV_POSIX
  struct stat st {};
#else
  std::filesystem::perms permissions = std::filesystem::perms::none;
#endif
};

ExistingOutput Examine(const std::filesystem::path& path) {
  ExistingOutput e;
#ifdef COORDCONV_POSIX
  e.exists = ::stat(path.c_str(), &e.st) == 0;
  e.regular = e.exists && S_ISREG(e.st.st_mode);
#else
  std::error_code ec;
  const std::filesystem::file_status s = std::filesystem::status(path, ec);
  e.exists = !ec && std::filesystem::exists(s);
  e.regular = e.exists && std::filesystem::is_regular_file(s);
  e.permissions = s.permissions();
#endif
  return e;
}

// Whether the user may write the existing file, as opening it for writing
// in place would find (root may write a read-only file).
bool MayWrite(const std::filesystem::path& path) {
#ifdef COORDCONV_POSIX
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
#else
  (void)path;
  return true;
#endif
}

// The end of the chain of symbolic links that starts at `path` (`path`
// itself when it is no link), whether it exists or not; none for a chain of
// more than 40 links (a loop).
std::optional<std::filesystem::path> EndOfLinks(std::filesystem::path path) {
  namespace fs = std::filesystem;
  for (int link = 0; link < 40; ++link) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
    const fs::path to = fs::read_symlink(path, ec);
    if (ec) return std::nullopt;
    path = to.is_absolute() ? to : path.parent_path() / to;
  }
  return std::nullopt;
}

// Creates the temporary file `path` (none when it exists), with the owner
// (where the user may set it) and the permissions of the existing output.
std::FILE* CreateTemp(const std::string& path, const ExistingOutput& existing) {
#ifdef COORDCONV_POSIX
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                        existing.exists ? S_IRUSR | S_IWUSR : 0666);
  if (fd < 0) return nullptr;
  if (existing.exists) {
    // Root keeps the owner; anyone keeps a group he belongs to. The mode
    // after the owner, whose change clears the set-user-ID bit.
    if (::fchown(fd, existing.st.st_uid, existing.st.st_gid) != 0)
      (void)::fchown(fd, static_cast<uid_t>(-1), existing.st.st_gid);
    (void)::fchmod(fd, existing.st.st_mode & 07777);
  }
  std::FILE* out = ::fdopen(fd, "wb");
  if (out == nullptr) {
    ::close(fd);
    ::unlink(path.c_str());
  }
  return out;
#else
  std::FILE* out = std::fopen(path.c_str(), "wbx");
  if (out != nullptr && existing.exists) {
    std::error_code ec;
    std::filesystem::permissions(path, existing.permissions, ec);
  }
  return out;
#endif
}

// The run stopped for `kind`, after what it had done.
Result Stopped(Failure::Kind kind, const Summary& done = {}) {
  Failure f;
  f.kind = kind;
  f.done = done;
  return Unexpected{std::move(f)};
}

}  // namespace

Result TransformFile(const std::filesystem::path& points, const std::filesystem::path& output,
                     const PlaneTransform& t, const Options& options, const Progress& progress) {
  namespace fs = std::filesystem;
  const bool fromStdin = points == "-";
  std::FILE* in = fromStdin ? stdin : std::fopen(points.c_str(), "rb");
  if (in == nullptr) return Stopped(Failure::Kind::CannotRead);
  auto closeIn = [&] {
    if (!fromStdin) std::fclose(in);
  };
  auto cannotWrite = [&] {
    closeIn();
    return Stopped(Failure::Kind::CannotWrite);
  };
  std::error_code ec;
  const std::uintmax_t size = fromStdin ? 0 : fs::file_size(points, ec);
  const std::uint64_t total = ec ? 0 : static_cast<std::uint64_t>(size);

  if (output.empty() || output == "/dev/stdout") {
    const Result r = TransformStream(in, stdout, t, options, progress, total);
    closeIn();
    if (std::fflush(stdout) != 0 && r) return Stopped(Failure::Kind::CannotWrite, *r);
    return r;
  }

  // An output that is not a regular file (through links): a device or a
  // FIFO is written directly, a folder refused.
  const ExistingOutput named = Examine(output);
  if (named.exists && !named.regular) {
    std::error_code dir;
    if (fs::is_directory(output, dir)) return cannotWrite();
    std::FILE* out = std::fopen(output.c_str(), "wb");
    if (out == nullptr) return cannotWrite();
    const Result r = TransformStream(in, out, t, options, progress, total);
    closeIn();
    const bool flushed = std::fflush(out) == 0;
    const bool closed = std::fclose(out) == 0;
    if (!(flushed && closed) && r) return Stopped(Failure::Kind::CannotWrite, *r);
    return r;
  }

  // The file replaced: the end of a chain of links, not the link. One that
  // the user may not write is refused, as writing it in place would be.
  const std::optional<fs::path> target = EndOfLinks(output);
  if (!target) return cannotWrite();
  const ExistingOutput existing = Examine(*target);
  if (existing.exists && (!existing.regular || !MayWrite(*target))) return cannotWrite();

  std::string temp;
  std::FILE* out = nullptr;
  std::random_device random;
  for (int attempt = 0; attempt < 16 && out == nullptr; ++attempt) {
    char suffix[16];
    const auto end = std::to_chars(suffix, suffix + sizeof suffix, random() & 0xFFFFFF, 16).ptr;
    temp = target->string() + "." + std::string(suffix, end) + ".tmp";
    out = CreateTemp(temp, existing);
    if (out == nullptr && errno != EEXIST) break;
  }
  if (out == nullptr) return cannotWrite();
  RemovedOnSignal guard(temp, RemovedOnSignal::What::File);

  Result r = TransformStream(in, out, t, options, progress, total);
  closeIn();
  bool ok = r && std::fflush(out) == 0;
#ifdef COORDCONV_HAVE_FSYNC
  ok = ok && ::fsync(fileno(out)) == 0;
#endif
  ok = (std::fclose(out) == 0) && ok;
  if (ok) {
    fs::rename(temp, *target, ec);
    ok = !ec;
  }
  if (!ok) {
    fs::remove(temp, ec);
    if (r) r = Stopped(Failure::Kind::CannotWrite, *r);
  }
  guard.Release();
  return r;
}

}  // namespace coordconv::pointfile
