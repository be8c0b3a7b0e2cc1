// What a start costs: the time from starting the shell on its sample device
// until its home page is shown, against a bare Lua start timed the same way
// (bare_lua_start: a program that makes a Lua state, runs a trivial chunk,
// says so and exits), and what the shell holds once its home page is shown:
// the shared libraries it has mapped and its resident memory.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/logged_program.h"
#include "bench/shell_process.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;
// The shell's libraries and their static set-up alone take about three bare
// Lua starts, before the registry, window, movies, stores and scripts that
// come ahead of the home page; ten catches a regression of a start's work
// (one took 30 ×) and holds on a noisy machine.
constexpr double kTimeGoal = 10.0;
constexpr long kLibrariesGoal = 60;
constexpr double kResidentGoalMb = 20;
constexpr char kHomeShown[] = "Navigate in complete: Velora://home.page";
constexpr char kLuaRan[] = "bare Lua start: 42\n";

struct AtHome {
  double milliseconds = -1;
  long libraries = 0;
  double residentMb = 0;
};

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A shell started on a fresh sample device; negative milliseconds on failure.
AtHome ShellStart() {
  velora::bench::BenchShell shell;
  if (!shell.Prepare()) return {};
  const auto start = Clock::now();
  if (!shell.Start(kHomeShown)) return {};
  AtHome home;
  home.milliseconds = MillisecondsSince(start);
  home.libraries = shell.MappedLibraries();
  home.residentMb = static_cast<double>(shell.ResidentKb()) / 1024;
  return home;
}

// Negative on failure.
double BareLuaStart() {
  velora::bench::LoggedProgram lua;
  const auto start = Clock::now();
  if (!lua.Start({"bare_lua_start"}) || !lua.WaitForLog(kLuaRan)) return -1;
  return MillisecondsSince(start);
}

template <class T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace

int main() {
  std::vector<double> shell;
  std::vector<double> lua;
  std::vector<long> libraries;
  std::vector<double> resident;
  for (int round = 0; round < kRounds; ++round) {
    const AtHome home = ShellStart();
    lua.push_back(BareLuaStart());
    if (home.milliseconds < 0 || lua.back() < 0) {
      std::fprintf(stderr, "start_up_bench: the shell did not show its home page or Lua did not run\n");
      return 1;
    }
    shell.push_back(home.milliseconds);
    libraries.push_back(home.libraries);
    resident.push_back(home.residentMb);
  }
  const double ratio = Median(shell) / Median(lua);
  std::printf("%-40s %8.1f ms\n", "start-up: to the home page", Median(shell));
  std::printf("%-40s %8.1f ms\n", "bare Lua start", Median(lua));
  std::printf("%-40s %6.2f  (goal: at most %.1f) %s\n",
              "start-up / bare Lua start",
              ratio,
              kTimeGoal,
              Verdict(ratio <= kTimeGoal));
  std::printf("%-40s %6ld  (goal: at most %ld) %s\n",
              "libraries mapped at the home page",
              Median(libraries),
              kLibrariesGoal,
              Verdict(Median(libraries) <= kLibrariesGoal));
  std::printf("%-40s %6.1f MB  (goal: at most %.0f MB) %s\n",
              "resident memory at the home page",
              Median(resident),
              kResidentGoalMb,
              Verdict(Median(resident) <= kResidentGoalMb));
  return 0;
}
