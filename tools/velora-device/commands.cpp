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
    "  send home                                   press Home: post each registered program its message\n"
    "  send key CODE                               press and release a key (virtual-key code, decimal)\n"
    "  send tap X Y                                tap the shell's window at X Y\n"
    "  send flick up|down|left|right               flick from the centre of the shell's window\n"
    "  send backlight on|off                       switch the backlight (BKL1: to D0 or D4)\n"
    "  send close                                  ask the shell to end\n"
    "  send message MSG WPARAM LPARAM              send the shell a message (a number or a registered\n"
    "                                              message's name), print its answer\n"
    "  scene                                       the running shell's scene\n"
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
  if (args[0] == "scene") return RunScene(rest, out, err);
  if (args[0] == "softkeys") return RunSoftkeys(rest, out, err);
  if (args[0] == "help" || args[0] == "--help") {
    out << kUsage;
    return kExitOk;
  }
  err << "velora-device: unknown command " << args[0] << "\n" << kUsage;
  return kExitUsage;
}

}  // namespace velora::device
