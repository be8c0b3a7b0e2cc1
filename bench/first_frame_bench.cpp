// The first frame with a full Start Menu: the time from starting the shell
// until its home page has drawn (which needs the first burst's frames), with
// 200 shortcuts against an empty Start Menu. The first frame makes the icon
// loader, which preloads every shortcut's icon; that must not hold the frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/shell_process.h"

namespace {

constexpr int kShortcuts = 200;
constexpr int kRounds = 3;
constexpr double kGoal = 1.2;
constexpr char kHomeDrawn[] = "Navigate in complete: Velora://home.page";

bool EmptyStartMenu(velora::bench::BenchShell& shell) {
  return shell.Device({"program", "remove", "Calendar"}) == 0 && shell.Device({"program", "remove", "Notes"}) == 0 &&
         shell.Device({"program", "remove", "Solitaire", "--folder", "Games"}) == 0;
}

bool FullStartMenu(velora::bench::BenchShell& shell) {
  if (!EmptyStartMenu(shell)) return false;
  for (int i = 0; i < kShortcuts; ++i) {
    if (shell.Device({"program", "install", "App" + std::to_string(i)}) != 0) return false;
  }
  return true;
}

// Milliseconds from the start to the home page drawn; negative on failure.
double FirstFrame(bool full) {
  velora::bench::BenchShell shell;
  if (!shell.Prepare() || !(full ? FullStartMenu(shell) : EmptyStartMenu(shell))) return -1;
  const auto start = std::chrono::steady_clock::now();
  if (!shell.Start(kHomeDrawn)) return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  std::vector<double> empty;
  std::vector<double> full;
  for (int round = 0; round < kRounds; ++round) {
    empty.push_back(FirstFrame(false));
    full.push_back(FirstFrame(true));
    if (empty.back() < 0 || full.back() < 0) {
      std::fprintf(stderr, "first_frame_bench: the shell did not draw its home page\n");
      return 1;
    }
  }
  const double ratio = Median(full) / Median(empty);
  std::printf("%-40s %8.1f ms\n", "first frame, empty Start Menu", Median(empty));
  std::printf("%-40s %8.1f ms\n", "first frame, 200 shortcuts", Median(full));
  std::printf("%-40s %6.2f  (goal: at most %.1f) %s\n",
              "first frame 200 shortcuts / empty",
              ratio,
              kGoal,
              ratio <= kGoal ? "met" : "MISSED");
  return 0;
}
