// Point files of any size: every point's x and y replaced by its transformed
// coordinates, everything else passed through byte for byte.
//
// A line is `id x y [more fields]`, or `x y [more fields]` when its first
// field is a number that is not an integer (or there are only two). The
// separator (comma, semicolon, tab or blanks) and the columns of x and y are
// taken from the first data line and hold for the whole file. Passed through
// unchanged: a first line that is not numeric (a header), blank lines, lines
// starting with "#", every other field, the line ends (CR LF or LF) and any
// bytes (UTF-8, Windows-1253). Numbers use "." whatever the locale.
//
// The file is streamed in chunks that worker threads transform while the
// next chunks are read; the chunks are written in file order. Memory stays
// the same whatever the file's size.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "pointfile/PlaneTransform.h"

namespace coordconv::pointfile {

struct Options {
  // 1-based columns of x and y; 0, 0 takes them from the first data line.
  int xColumn = 0;
  int yColumn = 0;
  int decimals = 3;  // 0..kMaxDecimals
  bool inverse = false;
  // Worker threads; 0 takes the machine's (at most 8), 1 works in the
  // calling thread alone.
  unsigned threads = 0;
};

enum class Outcome {
  Done,
  CannotRead,   // the points file cannot be opened or read
  BadLine,      // a line was refused; nothing was written
  CannotWrite,  // the output cannot be created, written or renamed
  Cancelled,    // the progress callback said stop; nothing was written
};

enum class LineFault {
  None,
  NotNumbers,  // the coordinate fields are missing or not numbers
  NoInverse,   // the inverse did not converge (bilinear) or is not finite
  NotFinite,   // the transformed coordinates overflow
  TooLong,     // longer than any point line (kMaxLineBytes)
};

inline constexpr std::size_t kMaxLineBytes = 64 * 1024;
// The most bytes of a refused line kept for the message.
inline constexpr std::size_t kShownLineBytes = 200;

struct Result {
  Outcome outcome = Outcome::Done;
  std::uint64_t points = 0;  // points transformed and written
  std::uint64_t lines = 0;   // lines read (all of them when Done)
  // A refused line: its number (1-based), the fault, and its first bytes
  // without the line end.
  std::uint64_t line = 0;
  LineFault fault = LineFault::None;
  std::string text;
};

// Called after each chunk written with the bytes read so far and the file's
// size (0 when unknown); returning false cancels the run.
using Progress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// Transforms `in` into `out`, writing as it goes. On any outcome but Done
// what was written to `out` is incomplete.
Result TransformStream(std::FILE* in, std::FILE* out, const PlaneTransform& t,
                       const Options& options, const Progress& progress = {},
                       std::uint64_t totalBytes = 0);

// Transforms the file `points` (standard input when it is "-") into
// `output`, or into standard output when `output` is empty. A file output is written to a temporary file beside it
// and renamed over it at the end: on any outcome but Done nothing is created
// or changed. An existing output keeps its permissions; a symbolic link is
// followed and its target replaced.
Result TransformFile(const std::filesystem::path& points, const std::filesystem::path& output,
                     const PlaneTransform& t, const Options& options,
                     const Progress& progress = {});

}  // namespace coordconv::pointfile
