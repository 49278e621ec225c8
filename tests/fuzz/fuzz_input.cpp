// libFuzzer target: arbitrary bytes as the input file of points, through the
// reader, each model's computation and the report writer. Aborts on the first
// broken invariant (see Invariants.h), printing which one. One input in 64
// takes the road through the real input and report files, the others take it
// in memory, through the same reader and writer: every report to a file is
// synchronised to the disk, and the files would let the fuzzer try several
// times fewer inputs.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QTemporaryDir>

#include "tests/fuzz/Invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One folder for the whole run; every input reuses its two files.
  static QTemporaryDir dir;
  if (!dir.isValid()) {
    std::fputs("fuzz_input: cannot create a temporary folder\n", stderr);
    std::abort();
  }
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  using coordconv::fuzzing::ReportFile;
  const std::string finding = coordconv::fuzzing::CheckRoad(bytes, dir.path(),
                                                            coordconv::fuzzing::OnDiskSample(bytes)
                                                                ? ReportFile::Target::Disk
                                                                : ReportFile::Target::Memory);
  if (!finding.empty()) {
    std::fprintf(stderr, "fuzz_input: invariant broken: %s\n", finding.c_str());
    std::abort();
  }
  return 0;
}
