// libFuzzer target: arbitrary bytes as a DXF drawing, transformed whole
// under one of several maps chosen by the first byte. Aborts on the first
// broken invariant (see DrawingInvariants.h), printing which one. The
// drawing and its images are files (the transform reads and writes only
// files), in one temporary folder for the whole run: in memory where the
// system offers it (make fuzz points TMPDIR there).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <QTemporaryDir>

#include "tests/fuzz/DrawingInvariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir dir;
  if (!dir.isValid()) {
    std::fputs("fuzz_drawing: cannot make a temporary folder\n", stderr);
    std::abort();
  }
  const std::string finding = coordconv::fuzzing::CheckDrawing(
      std::string_view(reinterpret_cast<const char*>(data), size), dir.path().toStdString());
  if (!finding.empty()) {
    std::fprintf(stderr, "fuzz_drawing: invariant broken: %s\n", finding.c_str());
    std::abort();
  }
  return 0;
}
