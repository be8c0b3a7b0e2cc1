// velora-device's words run in a program that stops itself (SIGSTOP, as a
// debugger or Ctrl-Z stops one) the first time it reaches a change point
// (platform/ce/change_points.h), for tests that send a command a signal at
// a known point of its work. It says "at POINT" on its standard output
// before it stops; once continued it finishes the command, printing what
// the command prints, and ends with the command's status:
//   test-device-stopper DEVICE_ROOT POINT WORD...
#include <signal.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ce/change_points.h"
#include "platform/ce/files/device_root.h"
#include "tools/velora-device/commands.h"

namespace {

const char* g_point = "";
bool g_reached = false;

void StopAtPoint(std::string_view point) {
  if (g_reached || point != g_point) return;
  g_reached = true;
  std::printf("at %s\n", g_point);
  std::fflush(stdout);
  raise(SIGSTOP);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: test-device-stopper DEVICE_ROOT POINT WORD...\n");
    return 2;
  }
  ce::SetDeviceRoot(ce::ResolveDeviceRoot(argv[1]));
  g_point = argv[2];
  ce::SetChangePointHook(&StopAtPoint);
  return velora::device::RunCommand(std::vector<std::string>(argv + 3, argv + argc), std::cout, std::cerr);
}
