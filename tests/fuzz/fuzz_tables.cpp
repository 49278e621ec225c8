// libFuzzer target: arbitrary bytes as a CSV control file, a GCP file or two
// lists of points, through the table readers and through the reader of the
// input file. Aborts on the first broken invariant (see TableInvariants.h),
// printing which one.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <QTemporaryDir>

#include "tests/fuzz/TableInvariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One folder for the whole run: every input writes the same files afresh.
  static QTemporaryDir dir;
  if (!dir.isValid()) {
    std::fprintf(stderr, "fuzz_tables: cannot make a temporary folder\n");
    std::abort();
  }
  const std::string finding = coordconv::fuzzing::CheckTables(
      std::string_view(reinterpret_cast<const char*>(data), size), dir.path());
  if (!finding.empty()) {
    std::fprintf(stderr, "fuzz_tables: invariant broken: %s\n", finding.c_str());
    std::abort();
  }
  return 0;
}
