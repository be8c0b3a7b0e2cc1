// How often a shell left on its home page wakes: the shell is started on a
// fresh sample device and its threads' voluntary context switches are counted.
// First the start-up's tail, from the home page until the icon loader's
// thread ends after its idle time, a figure of its own. Then the steady state:
// the clock publishes the time once a minute, which wakes the shell, so the
// bench waits for that update, counts its wake-ups as a figure of their own,
// and then counts ten seconds between two updates. Nothing happens on the
// device meanwhile, so the goal of those ten seconds is none at all.
#include <chrono>
#include <cstdio>
#include <thread>

#include "bench/shell_process.h"

int main() {
  using Clock = std::chrono::steady_clock;
  constexpr auto kIdleTime = std::chrono::seconds(10);
  // Well past the icon thread's idle time of ten seconds, on a loaded machine.
  constexpr auto kTailLimit = std::chrono::seconds(60);
  velora::bench::BenchShell shell;
  if (!shell.Start("Navigate in complete: Velora://home.page")) {
    std::fprintf(stderr, "idle_bench: the shell did not show its home page\n");
    return 1;
  }
  const Clock::time_point home = Clock::now();
  const long atHome = shell.WakeUps();
  if (!shell.WaitForLog("IconThread: Stop thread automatically", kTailLimit)) {
    std::fprintf(stderr, "idle_bench: the icon loader's thread did not end\n");
    return 1;
  }
  const long tailEnd = shell.WakeUps();
  const std::chrono::duration<double> tail = Clock::now() - home;
  shell.DrainLog();
  // The clock's update is the first wake-up once the start-up has ended (the
  // icon loader's thread is gone within a second of its line); its work is
  // over well within a second.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const Clock::time_point updateLimit = Clock::now() + std::chrono::seconds(65);
  long quiet = shell.WakeUps();
  while (Clock::now() < updateLimit) {
    const long now = shell.WakeUps();
    if (now > quiet) break;
    quiet = now;  // a thread that has ended takes its count with it
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const long update = shell.WakeUps() - quiet;
  const long before = shell.WakeUps();
  std::this_thread::sleep_for(kIdleTime);
  const long after = shell.WakeUps();
  const double perSecond = static_cast<double>(after - before) / static_cast<double>(kIdleTime.count());
  std::printf("%-40s %6ld  (over %.1f s, until the icon thread ends)\n",
              "start-up tail: wake-ups",
              tailEnd - atHome,
              tail.count());
  std::printf("%-40s %6ld  (once a minute)\n", "clock's minute update: wake-ups", update);
  std::printf("%-40s %6.2f  (goal: none) %s\n",
              "idle shell between updates: wake-ups/s",
              perSecond,
              after == before ? "met" : "MISSED");
  return 0;
}
