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

  // Starts the drawing in a temporary file beside `path`.
  bool Open(const std::string& path);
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
};

}  // namespace coordconv::drawing
