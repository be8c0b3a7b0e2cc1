#include "tools/velora-device/commands.h"

namespace velora::device {

const char kUsage[] =
    "usage: velora-device [--device DIR] COMMAND ...\n"
    "  init [--from DIR]                           copy a sample device into an empty device root\n"
    "  reg get    HKLM|HKCU KEY [VALUE]            print a value (no VALUE: the default value)\n"
    "  reg set    HKLM|HKCU KEY VALUE dword N | sz TEXT | binary HEX\n"
    "  reg delete HKLM|HKCU KEY [VALUE]            delete a value, or the key with all below it\n"
    "  reg list   HKLM|HKCU KEY                    sub-keys, then name<TAB>type<TAB>data lines\n"
    "  reg watch  HKLM|HKCU KEY [VALUE] [--count N] [--timeout SEC]\n"
    "                                              print each change as it happens\n"
    "  send backlight on|off                       switch the backlight (BKL1: to D0 or D4)\n"
    "  softkeys                                    the running shell's soft-key labels, left then right\n"
    "The device root is --device DIR, else $VELORA_DEVICE, else ./device.\n";

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << kUsage;
    return kExitUsage;
  }
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "init") return RunInit(rest, out, err);
  if (args[0] == "reg") return RunReg(rest, out, err);
  if (args[0] == "send") return RunSend(rest, out, err);
  if (args[0] == "softkeys") return RunSoftkeys(rest, out, err);
  if (args[0] == "help" || args[0] == "--help") {
    out << kUsage;
    return kExitOk;
  }
  err << "velora-device: unknown command " << args[0] << "\n" << kUsage;
  return kExitUsage;
}

}  // namespace velora::device
