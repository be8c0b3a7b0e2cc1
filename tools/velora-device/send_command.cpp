#include "platform/ce/power.h"
#include "tools/velora-device/commands.h"

namespace velora::device {
namespace {

int Usage(std::ostream& err) {
  err << "velora-device: wrong arguments for send\n" << kUsage;
  return kExitUsage;
}

// Off is D4: the backlight is unpowered, as when the phone dims it away.
int Backlight(const std::vector<std::string>& args, std::ostream& err) {
  if (args.size() != 1 || (args[0] != "on" && args[0] != "off")) return Usage(err);
  const CEDEVICE_POWER_STATE state = args[0] == "on" ? D0 : D4;
  if (const DWORD rc = SetDevicePower(ce::kBacklightDevice, POWER_NAME, state); rc != ERROR_SUCCESS) {
    err << "velora-device: cannot switch the backlight " << args[0] << " (error " << rc << ")\n";
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace

int RunSend(const std::vector<std::string>& args, std::ostream& /*out*/, std::ostream& err) {
  if (args.empty()) return Usage(err);
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "backlight") return Backlight(rest, err);
  return Usage(err);
}

}  // namespace velora::device
