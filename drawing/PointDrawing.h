// Points written as a DXF drawing, streaming, in bounded memory whatever
// their number: a POINT and a TEXT label with its identifier per point, on
// the layer POINTS, in R2000 (AC1015) under the Greek code page ANSI_1253.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace coordconv::drawing {

class PointDrawingWriter {
 public:
  PointDrawingWriter() = default;
  PointDrawingWriter(const PointDrawingWriter&) = delete;
  PointDrawingWriter& operator=(const PointDrawingWriter&) = delete;
  // Without Commit, the temporary file is removed and `path` left as it was.
  ~PointDrawingWriter();

  // Starts the drawing in a temporary file beside `path`, or, when `path`
  // is a FIFO or a device, straight into it: then $HANDSEED, which a file
  // gets once every handle is known, is set far beyond the handles that
  // any number of points takes (2^32).
  bool Open(const std::string& path);
  // Where the drawing is being written: the temporary file, or the target
  // itself for a FIFO or a device.
  const std::string& WritePath() const { return part_; }
  bool IntoTarget() const { return stream_; }
  // One point, its coordinates as they are to be written; `label` in
  // Windows-1253 (no label when empty).
  bool Add(std::string_view label, std::string_view x, std::string_view y);
  // Ends the drawing and puts it in place of `path`.
  bool Commit();

 private:
  void Put(std::string_view s) { buffer_.append(s); }
  void Group(int code, std::string_view value);
  bool Flush();
  std::string NextHandle();

  std::FILE* file_ = nullptr;
  std::string path_, part_;
  std::string buffer_;
  long seedAt_ = -1;  // where $HANDSEED's value lies in the file
  std::uint64_t next_ = 0x100;
  bool failed_ = false;
  bool stream_ = false;  // written into a FIFO or a device
};

}  // namespace coordconv::drawing
