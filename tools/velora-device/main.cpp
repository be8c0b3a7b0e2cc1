#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "platform/ce/files/device_root.h"
#include "tools/velora-device/checked_output.h"
#include "tools/velora-device/commands.h"

int main(int argc, char** argv) {
  velora::device::CheckedOutput output;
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
  return output.Finish(velora::device::RunCommand(args, std::cout, std::cerr), std::cerr);
}
