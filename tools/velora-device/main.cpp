#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "foundation/base/failure_text.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/kernel/uncaught_end.h"
#include "tools/velora-device/checked_output.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"

int main(int argc, char** argv) {
  velora::device::CheckedOutput output;
  // An error that nothing caught fails the command with a line that names
  // it, on whichever thread it is met.
  ce::EndOnUncaught("velora-device", velora::device::kExitFailed, Velora::FailureLine);
  std::vector<std::string> args;
  const char* device = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--device") == 0) {
      if (i + 1 >= argc) {
        std::cerr << "velora-device: --device needs a directory\n" << velora::device::UsageText();
        return velora::device::kExitUsage;
      }
      device = argv[++i];
    } else {
      args.emplace_back(argv[i]);
    }
  }
  int status = 0;
  try {
    ce::SetDeviceRoot(ce::ResolveDeviceRoot(device));
    status = velora::device::RunCommand(args, std::cout, std::cerr);
  } catch (...) {
    // Caught here rather than ended in, so that what the command printed
    // before is still written out.
    status = velora::device::Fail(std::cerr, Velora::FailureLine(std::current_exception()));
  }
  return output.Finish(status, std::cerr);
}
