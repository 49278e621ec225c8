// The batch command: one processing command and one report command.
#pragma once

namespace coordconv {

// Runs the command line; returns the exit status.
int RunBatch(int argc, char* argv[]);

}  // namespace coordconv
