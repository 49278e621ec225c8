// An output of the exchange module written beside its target and renamed
// over it at the end, so that a failure leaves nothing (module side; no
// GDAL). SIGINT, SIGTERM and SIGHUP remove the temporary folder.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include <QString>

#include "outcome/Expected.h"
#include "pointfile/RemovedOnSignal.h"

namespace coordconv::exchange {

class StagedTarget {
 public:
  // A file: a symbolic link is followed (through a chain of them) and its
  // target replaced; a folder is refused, as is a file the user may not
  // write. A FIFO or a device is written directly at the end, the finished
  // file copied into it, when the format `streams` (is written from its
  // start to its end, never seeking back); else refused.
  // A folder (a set of shapefiles): `target` is the folder; one that exists
  // has the files written renamed into it, each over its namesake, and
  // keeps everything else it holds; another kind of file there is refused.
  // The temporary folder is made beside the target, in the target's folder,
  // which must exist.
  static Expected<StagedTarget, QString> Prepare(const std::filesystem::path& target, bool folder,
                                                 bool streams);

  StagedTarget(StagedTarget&& other) noexcept;
  StagedTarget& operator=(StagedTarget&&) = delete;
  StagedTarget(const StagedTarget&) = delete;
  ~StagedTarget();  // removes what is left of the temporary folder

  // Where the writer writes: a file of the target's name inside the
  // temporary folder, or the temporary folder itself.
  std::filesystem::path WritePath() const;

  // Renames what was written over the target (copies it into a FIFO or a
  // device); the reason on failure.
  Expected<void, QString> Commit();

 private:
  StagedTarget() = default;
  std::filesystem::path target_, temporary_;
  bool folder_ = false;
  bool targetExists_ = false;
  bool stream_ = false;  // a FIFO or a device
  std::unique_ptr<pointfile::RemovedOnSignal> onSignal_;
  std::optional<std::filesystem::perms> keepPermissions_;
};

// The reason of the last failed system call, in English.
QString SystemReason(int error);

}  // namespace coordconv::exchange
