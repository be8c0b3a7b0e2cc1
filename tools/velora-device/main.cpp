#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "platform/ce/files/device_root.h"
#include "platform/ce/kernel/shortage_end.h"
#include "tools/velora-device/checked_output.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"

int main(int argc, char** argv) {
  velora::device::CheckedOutput output;
  // A thread or memory that cannot be had fails the command with a line,
  // on whichever thread it is missed.
  ce::EndOnShortage("velora-device", velora::device::kExitFailed);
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
  ce::SetDeviceRoot(ce::ResolveDeviceRoot(device));
  int status = 0;
  try {
    status = velora::device::RunCommand(args, std::cout, std::cerr);
  } catch (...) {
    const std::string shortage = ce::ShortageText(std::current_exception());
    if (shortage.empty()) throw;
    status = velora::device::Fail(std::cerr, shortage);
  }
  return output.Finish(status, std::cerr);
}
