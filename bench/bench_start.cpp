// Start of the program against the start of a trivial Qt Widgets program, launched in turns on the same
// machine: each repetition starts both (in alternating order) and records the time from the launch to the
// first paint of the window, and the CPU time used until then, as each reports it through
// SONEXA_PROBE=quit. The ratios are taken within the pair, so load from elsewhere falls on both alike;
// report the median of many repetitions. Needs a display (DISPLAY, or QT_QPA_PLATFORM=offscreen).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

long long MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Start {
  bool ok = false;
  double shownMs = 0;     // launch to the first paint of the window
  double shownCpuMs = 0;  // CPU time the program used until then (all threads)
  double completeMs = 0;  // launch to every control of the window built
};

// Launches `path` with SONEXA_PROBE=quit and reads its marks until it exits.
Start Launch(const char* path) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "SONEXA_PROBE=", 13) != 0) env.emplace_back(*e);
  env.emplace_back("SONEXA_PROBE=quit");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = path;
  char* argv[] = {program.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const long long launched = MonotonicNs();
  const int spawned = posix_spawn(&pid, path, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return {};
  }
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);

  Start start;
  std::istringstream lines(text);
  std::string mark;
  long long at = 0, cpu = 0;
  bool shown = false, complete = false;
  while (lines >> mark >> at >> cpu) {
    if (mark == "shown") {
      start.shownMs = double(at - launched) / 1e6;
      start.shownCpuMs = double(cpu) / 1e6;
      shown = true;
    }
    if (mark == "complete") start.completeMs = double(at - launched) / 1e6, complete = true;
  }
  start.ok = shown && complete && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return start;
}

// The programs compared: the ones built with this benchmark, or others named in SONEXA_START_PROGRAM and
// SONEXA_START_TRIVIAL (to time another build of the program against the same yardstick).
const char* ProgramPath() {
  const char* other = std::getenv("SONEXA_START_PROGRAM");
  return other && *other ? other : SONEXA_PROGRAM_PATH;
}
const char* TrivialPath() {
  const char* other = std::getenv("SONEXA_START_TRIVIAL");
  return other && *other ? other : SONEXA_TRIVIAL_PATH;
}

// One pair per iteration: the trivial program and Sonexa, in alternating order.
void BM_start_ratio(benchmark::State& state) {
  static bool warm = false;
  if (!warm) {  // the first start of each pays for loading its libraries from disk
    Launch(TrivialPath());
    Launch(ProgramPath());
    warm = true;
  }
  static int turn = 0;
  double trivial = 0, sonexa = 0, complete = 0, ratio = 0, trivialCpu = 0, sonexaCpu = 0, cpuRatio = 0;
  int pairs = 0;
  for (auto _ : state) {
    Start a, b;
    if (turn++ % 2 == 0) {
      a = Launch(TrivialPath());
      b = Launch(ProgramPath());
    } else {
      b = Launch(ProgramPath());
      a = Launch(TrivialPath());
    }
    if (!a.ok || !b.ok) {
      state.SkipWithError("a program did not report its first paint (is there a display?)");
      return;
    }
    state.SetIterationTime(b.shownMs / 1e3);
    trivial += a.shownMs;
    sonexa += b.shownMs;
    complete += b.completeMs;
    ratio += b.shownMs / a.shownMs;
    trivialCpu += a.shownCpuMs;
    sonexaCpu += b.shownCpuMs;
    cpuRatio += b.shownCpuMs / a.shownCpuMs;
    ++pairs;
  }
  state.counters["trivial_ms"] = trivial / pairs;
  state.counters["sonexa_ms"] = sonexa / pairs;
  state.counters["complete_ms"] = complete / pairs;
  state.counters["ratio"] = ratio / pairs;
  state.counters["trivial_cpu_ms"] = trivialCpu / pairs;
  state.counters["sonexa_cpu_ms"] = sonexaCpu / pairs;
  state.counters["cpu_ratio"] = cpuRatio / pairs;
}

double Min(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}
double Max(const std::vector<double>& v) {
  return *std::max_element(v.begin(), v.end());
}

BENCHMARK(BM_start_ratio)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Min)
    ->ComputeStatistics("max", Max);

}  // namespace

BENCHMARK_MAIN();
