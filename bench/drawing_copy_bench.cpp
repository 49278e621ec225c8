// A DXF drawing read record by record and written back unchanged, the way
// the batch command's --transform reads and writes it, without the map:
// the cost of the reading and writing alone. Prints the time, the records
// and the bytes; bench/compare_drawing.sh runs it beside cp.
//
//   coordconv_drawing_copy_bench IN.dxf OUT.dxf [RUNS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "drawing/GroupStream.h"

namespace {

// One copy of `in` into `out`; the records read, or -1 on a fault.
long long CopyOnce(const std::string& in, const std::string& out) {
  coordconv::drawing::GroupReader reader;
  coordconv::drawing::ByteWriter writer;
  if (!reader.Open(in) || !writer.Open(out)) return -1;
  coordconv::drawing::Record record;
  long long records = 0;
  while (reader.Next(record)) {
    writer.Write(record.AllBytes());
    ++records;
  }
  if (reader.Failed() || !writer.Close()) return -1;
  return records;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s IN.dxf OUT.dxf [RUNS]\n", argv[0]);
    return 2;
  }
  const int runs = argc > 3 ? std::atoi(argv[3]) : 1;
  double best = 0.0;
  long long records = 0;
  for (int k = 0; k < runs; ++k) {
    const auto start = std::chrono::steady_clock::now();
    records = CopyOnce(argv[1], argv[2]);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (records < 0) {
      std::fprintf(stderr, "%s: cannot be read or written\n", argv[1]);
      return 1;
    }
    if (k == 0 || took.count() < best) best = took.count();
  }
  std::printf("read and written: %lld records, best of %d: %.4f s\n", records, runs, best);
  return 0;
}
