// A temporary output that SIGINT, SIGTERM or SIGHUP must not leave behind:
// while a guard holds its path, such a signal removes it (a file, or a
// folder with the files in it) before it ends the process as it would have.
// Every writer that stages its output beside the target shares the one
// handler.
#pragma once

#include <atomic>
#include <string>

namespace coordconv::pointfile {

class RemovedOnSignal {
 public:
  enum class What { File, Folder };

  // From the temporary's creation; the handler is installed while any guard
  // lives, for the signals that are not ignored. Up to 16 guards at once
  // (more are not removed on a signal).
  RemovedOnSignal(std::string path, What what);
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;
  ~RemovedOnSignal();

  // Once the temporary is renamed or removed.
  void Release();

  // What the handler reads: the path and whether it is a folder.
  struct Entry {
    std::string path;
    What what;
  };

 private:
  Entry entry_;
  std::atomic<const Entry*>* slot_ = nullptr;
  bool released_ = false;
};

}  // namespace coordconv::pointfile
