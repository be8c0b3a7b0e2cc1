// velora-device radio: what the phone's radio sends its programs.
#include "platform/ce/text.h"
#include "platform/ril/ril.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"

namespace velora::device {
namespace {

int RunRadio(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  // Accepts exactly `broadcast TEXT`; text that is not valid UTF-8 is a usage error too.
  if (args.size() != 2 || args[0] != "broadcast") return UsageError(err, "radio");
  const auto text = ce::TryUtf8ToUtf16(args[1]);
  if (!text) return UsageError(err, "radio");
  const HRESULT hr = RIL_SendBroadcast(*text);
  // The radio layer's HRESULT decides the exit, and its reason is printed on failure.
  return SUCCEEDED(hr) ? kExitOk : Fail(err, "cannot send the broadcast" + StoreResultReason(hr));
}

}  // namespace

const Command kRadioCommand{
    "radio", "radio broadcast TEXT\ta cell broadcast to every open radio interface\n", RunRadio};

}  // namespace velora::device
