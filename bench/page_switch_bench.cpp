// Page switches through the test command-line value, as a test harness drives
// the shell, round every page of the sample phone: the CPU time the shell
// spends per switch, and its resident memory after 8,000 switches against
// after 100, with the growth per switch. The navigation history keeps every
// page switched from, a location of about two hundred bytes; nothing else may
// grow with the switches, neither what a page's script made nor what it
// connected to the shell's services.
#include <chrono>
#include <cstdio>
#include <iterator>
#include <string>

#include "bench/shell_process.h"

namespace {

constexpr int kWarmUp = 100;
constexpr int kSwitches = 8000;
constexpr double kMostBytesPerSwitch = 500;

// Every page of the sample phone but home, whose showings are the start's.
constexpr const char* kPages[] = {"calls.page",
                                  "music.page",
                                  "pictures.page",
                                  "settings.page",
                                  "album.page",
                                  "launcher.page",
                                  "weather.page",
                                  "search.page",
                                  "Stock.page",
                                  "ticker.page",
                                  "widgets.page",
                                  "favourites.page",
                                  "conversation.page",
                                  "mms.page",
                                  "accounts.page"};

bool Switch(velora::bench::BenchShell& shell, int n) {
  const std::string page = kPages[n % std::size(kPages)];
  // The number makes every value a change, even to the same page.
  const std::string line = "--switchtopage Velora://" + page + " --setting round=" + std::to_string(n);
  return shell.Device({"reg", "set", "HKCU", "Software\\Zeq", "VeloraTestCommandLine", "sz", line}) == 0 &&
         shell.WaitForLog("Navigate in complete: Velora://" + page);
}

}  // namespace

int main() {
  velora::bench::BenchShell shell;
  if (!shell.Start("Navigate in complete: Velora://home.page")) {
    std::fprintf(stderr, "page_switch_bench: the shell did not show its home page\n");
    return 1;
  }
  for (int n = 0; n < kWarmUp; ++n) {
    if (!Switch(shell, n)) return 1;
  }
  const long warmKb = shell.ResidentKb();
  const auto cpuBefore = shell.CpuTime();
  for (int n = kWarmUp; n < kSwitches; ++n) {
    if (!Switch(shell, n)) {
      std::fprintf(stderr, "page_switch_bench: switch %d did not complete\n", n);
      return 1;
    }
  }
  const auto perSwitch = (shell.CpuTime() - cpuBefore) / (kSwitches - kWarmUp);
  const long grownKb = shell.ResidentKb() - warmKb;
  std::printf("%-40s %6.1f us\n", "shell CPU per page switch", static_cast<double>(perSwitch.count()));
  const double bytesPerSwitch = static_cast<double>(grownKb) * 1024 / (kSwitches - kWarmUp);
  std::printf("%-40s %6.2f  (%ld KB, %.0f bytes a switch; goal: at most %.0f bytes a switch) %s\n",
              "memory after 8,000 / after 100 switches",
              static_cast<double>(warmKb + grownKb) / static_cast<double>(warmKb),
              grownKb,
              bytesPerSwitch,
              kMostBytesPerSwitch,
              bytesPerSwitch <= kMostBytesPerSwitch ? "met" : "MISSED");
  return 0;
}
