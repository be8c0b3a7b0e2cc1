// What `velora-device window list` costs for a program with many windows:
// the command, run as its own process, reads every program's window record
// once for the whole list, so 500 windows of one program are listed well
// within half a second (it took 2.2 s while each printed window read every
// record again).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_device_root.h"
#include "bench/logged_program.h"
#include "platform/ce/windows/windows.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;
constexpr int kWindows = 500;
constexpr double kGoalMs = 500;

LRESULT ListedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  velora::bench::BenchDeviceRoot root;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = ListedProc;
  windowClass.lpszClassName = u"Listed";
  if (RegisterClassW(&windowClass) == 0) return 1;
  for (int i = 0; i < kWindows; ++i) {
    if (CreateWindowExW(0, u"Listed", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr) == nullptr) {
      std::fprintf(stderr, "window_list_bench: cannot make window %d\n", i);
      return 1;
    }
  }
  std::vector<double> listing;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = Clock::now();
    if (velora::bench::RunProgram({"velora-device", "--device", root.path().string(), "window", "list"}) != 0) {
      std::fprintf(stderr, "window_list_bench: window list failed\n");
      return 1;
    }
    listing.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::printf("%-40s %8.1f ms  (goal: at most %.0f ms) %s\n",
              "window list of 500 windows of one program",
              Median(listing),
              kGoalMs,
              Median(listing) <= kGoalMs ? "met" : "MISSED");
  return 0;
}
