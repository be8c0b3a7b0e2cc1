// How often a shell left on its home page wakes: the shell is started on a
// fresh sample device, and once the home page has come in, the voluntary
// context switches of all its threads are counted over ten seconds. Nothing
// happens on the device meanwhile, so the goal is none at all.
#include <chrono>
#include <cstdio>
#include <thread>

#include "bench/shell_process.h"

int main() {
  constexpr auto kIdleTime = std::chrono::seconds(10);
  velora::bench::BenchShell shell;
  if (!shell.Start("Navigate in complete: Velora://home.page")) {
    std::fprintf(stderr, "idle_bench: the shell did not show its home page\n");
    return 1;
  }
  shell.DrainLog();
  const long before = shell.WakeUps();
  std::this_thread::sleep_for(kIdleTime);
  const long after = shell.WakeUps();
  const double perSecond = static_cast<double>(after - before) / static_cast<double>(kIdleTime.count());
  std::printf("%-40s %6.2f  (goal: none) %s\n",
              "idle shell: wake-ups per second",
              perSecond,
              after == before ? "met" : "MISSED");
  return 0;
}
