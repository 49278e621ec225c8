// What an output's path names before anything is written to it: nothing
// yet, a regular file, a folder, a FIFO or a device, once every symbolic
// link on the way is followed. A writer that replaces its file through a
// temporary one beside it replaces regular files only; a FIFO or a device
// is written directly and stays what it is.
#pragma once

#include <filesystem>

#include <QString>

namespace coordconv {

enum class TargetKind {
  Missing,  // nothing there yet: the writer creates it
  Regular,
  Folder,
  Fifo,
  Device,  // a character or block device
  Other,   // a socket, or a chain of links that loops
};

struct OutputTarget {
  TargetKind kind = TargetKind::Missing;
  // The end of the chain of links that starts at the path: the file that
  // is written, or, for a link to a file that does not exist yet, the file
  // that writing through the link would create. The path itself when it is
  // no link.
  std::filesystem::path path;
};

OutputTarget ExamineOutput(const std::filesystem::path& path);
OutputTarget ExamineOutput(const QString& path);

// A FIFO or a device: written directly, never replaced.
inline bool IsStream(TargetKind kind) {
  return kind == TargetKind::Fifo || kind == TargetKind::Device;
}

// The path as the system takes it, in the file names' encoding.
std::filesystem::path SystemPath(const QString& path);

}  // namespace coordconv
