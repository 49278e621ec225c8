// The batch command's --json on 100,000 control points, as its own process,
// start to exit, with its peak resident memory (the child's ru_maxrss) as a
// counter: the JSON is written to standard output as it is composed, so
// that the process holds the fit and its analysis, not the text. The input
// file is written once per run into a folder of the system's temporary
// folder, and removed at the end. COORDCONV_BATCH names another build's
// batch command to run in place of this one's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace coordconv {
namespace {

constexpr int kControl = 100000;

void Put(std::string& out, double v) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 3);
  out.append(buffer, end.ptr);
}

// Control points over 4 km of the Greek grid, measured in a turned local
// system with up to 1 cm of noise; a CSV control file.
std::string InputFile() {
  std::mt19937 gen(2027);
  std::uniform_real_distribution<double> spread(-2000.0, 2000.0), noise(-0.01, 0.01);
  const double c = std::cos(0.4), s = std::sin(0.4);
  std::string out = "id,X,Y,x,y\n";
  for (int i = 0; i < kControl; ++i) {
    const double dx = spread(gen), dy = spread(gen);
    out += std::to_string(i + 1);
    out += ',';
    Put(out, 476000.0 + dx);
    out += ',';
    Put(out, 4201000.0 + dy);
    out += ',';
    Put(out, 1500.0 + (c * dx - s * dy) + noise(gen));
    out += ',';
    Put(out, 2300.0 + (s * dx + c * dy) + noise(gen));
    out += '\n';
  }
  return out;
}

struct File {
  std::filesystem::path folder;
  std::string path;
  ~File() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

const File& TheFile() {
  static const File file = [] {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("coordconv_json_memory_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    File f{folder, (folder / "control.csv").string()};
    std::ofstream(f.path, std::ios::binary) << InputFile();
    return f;
  }();
  return file;
}

std::string BatchCommand() {
  const char* other = std::getenv("COORDCONV_BATCH");
  return other != nullptr && *other != '\0' ? other : COORDCONV_BATCH_COMMAND;
}

// Runs the command with its output thrown away; its peak resident memory
// in KiB, or -1 when it did not exit with status 0.
long RunMeasured(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int status = 0;
  rusage usage{};
  long peak = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
      wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0)
    peak = usage.ru_maxrss;
  posix_spawn_file_actions_destroy(&actions);
  return peak;
}

// --json of the affine fit (model:2) and of the projective (model:5),
// which fits by Gauss-Newton; every other model is fitted beside it for
// the comparison.
void BM_BatchJsonMemory(benchmark::State& state) {
  const char* model = state.range(0) == 2 ? "affine" : "projective";
  long peak = 0;
  for (auto _ : state) {
    const long run = RunMeasured({BatchCommand(), "--model", model, "--json", TheFile().path});
    if (run < 0) {
      state.SkipWithError("the batch command failed");
      break;
    }
    peak = std::max(peak, run);
  }
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_BatchJsonMemory)
    ->ArgName("model")
    ->Arg(2)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
}  // namespace coordconv
