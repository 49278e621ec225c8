#include "pointfile/RemovedOnSignal.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <mutex>
#include <utility>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#define COORDCONV_POSIX 1
#endif
#if defined(__linux__)
#include <sys/syscall.h>
#endif

namespace coordconv::pointfile {

#ifdef COORDCONV_POSIX
namespace {

using Entry = RemovedOnSignal::Entry;

// One slot for each temporary at work, holding its entry or null.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kSignalCount = std::size(kEndingSignals);
constexpr std::size_t kSlots = 16;
static_assert(std::atomic<const Entry*>::is_always_lock_free);
std::atomic<const Entry*> gSlots[kSlots];
struct sigaction gPrevious[kSignalCount];
bool gInstalled[kSignalCount];
std::mutex gGuardMutex;
int gGuards = 0;

// Removes the files of a folder and the folder, with the calls that a
// signal handler may make: the entries are read by the system call itself,
// without the allocations of readdir (on Linux; elsewhere only a folder
// left empty goes).
void RemoveFolder(const char* path) {
#if defined(__linux__)
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    // A pass that removes something reads the folder again from its start,
    // lest a name moved by the removals be passed over.
    for (int pass = 0; pass < 4; ++pass) {
      bool removed = false;
      ::lseek(fd, 0, SEEK_SET);
      alignas(8) char buffer[4096];
      for (long n; (n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer)) > 0;) {
        for (long at = 0; at < n;) {
          // linux_dirent64: inode (8 bytes), offset (8), length (2), type (1), name.
          unsigned short length = 0;
          std::memcpy(&length, buffer + at + 16, sizeof length);
          const char* name = buffer + at + 19;
          const bool dots =
              name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
          if (!dots && ::unlinkat(fd, name, 0) == 0) removed = true;
          at += length;
        }
      }
      if (!removed) break;
    }
    ::close(fd);
  }
#endif
  ::rmdir(path);
}

// Removes the temporaries, then lets the signal do what it did before (end
// the process, as a rule): the earlier action is put back and the signal
// raised again, to be taken when this handler returns.
extern "C" void RemoveOnSignal(int signal) {
  const int savedErrno = errno;
  for (std::atomic<const Entry*>& slot : gSlots) {
    const Entry* e = slot.load();
    if (e == nullptr) continue;
    if (e->what == RemovedOnSignal::What::File)
      ::unlink(e->path.c_str());
    else
      RemoveFolder(e->path.c_str());
  }
  for (std::size_t i = 0; i < kSignalCount; ++i)
    if (kEndingSignals[i] == signal) ::sigaction(signal, &gPrevious[i], nullptr);
  ::raise(signal);
  errno = savedErrno;
}

void Install() {
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    gInstalled[i] = false;
    struct sigaction current {};
    if (::sigaction(kEndingSignals[i], nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemoveOnSignal;
    sigemptyset(&action.sa_mask);
    for (const int s : kEndingSignals) sigaddset(&action.sa_mask, s);
    action.sa_flags = SA_RESTART;
    gInstalled[i] = ::sigaction(kEndingSignals[i], &action, &gPrevious[i]) == 0;
  }
}

void Restore() {
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    struct sigaction current {};
    if (gInstalled[i] && ::sigaction(kEndingSignals[i], nullptr, &current) == 0 &&
        (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == RemoveOnSignal)
      ::sigaction(kEndingSignals[i], &gPrevious[i], nullptr);
    gInstalled[i] = false;
  }
}

}  // namespace

RemovedOnSignal::RemovedOnSignal(std::string path, What what) : entry_{std::move(path), what} {
  const std::lock_guard lock(gGuardMutex);
  if (gGuards++ == 0) Install();
  for (std::atomic<const Entry*>& slot : gSlots) {
    const Entry* empty = nullptr;
    if (slot.compare_exchange_strong(empty, &entry_)) {
      slot_ = &slot;
      break;
    }
  }
}

void RemovedOnSignal::Release() {
  const std::lock_guard lock(gGuardMutex);
  if (released_) return;
  released_ = true;
  if (slot_ != nullptr) slot_->store(nullptr);
  if (--gGuards == 0) Restore();
}
#else
RemovedOnSignal::RemovedOnSignal(std::string path, What what) : entry_{std::move(path), what} {}
void RemovedOnSignal::Release() { released_ = true; }
#endif

RemovedOnSignal::~RemovedOnSignal() { Release(); }

}  // namespace coordconv::pointfile
