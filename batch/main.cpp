#include "batch/Batch.h"

int main(int argc, char* argv[]) { return coordconv::RunBatch(argc, argv); }
