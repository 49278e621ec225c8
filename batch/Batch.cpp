#include "batch/Batch.h"

#include <cstdio>

namespace coordconv {

int RunBatch(int argc, char* argv[]) {
  (void)argc;
  (void)argv;
  std::fputs(
      "usage: coordconv2d-batch --model similarity|affine|bilinear [--answer TEXT] [--append] "
      "INPUT REPORT\n",
      stderr);
  return 2;
}

}  // namespace coordconv
