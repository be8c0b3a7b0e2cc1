/*
 * Implements "phone imsi TEXT": the single UTF-8 word is converted to UTF-16 and stored as the
 * Identity string under the SIM state key.
 */
#include "tools/velora-device/phone_imsi_word.h"

#include "platform/ce/registry/registry.h"
#include "platform/ce/text.h"
#include "platform/phone/sim.h"
#include "tools/velora-device/command_errors.h"

namespace velora::device {

int ImsiWord(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  const auto identity = args.size() == 1 ? ce::TryUtf8ToUtf16(args[0]) : std::nullopt;
  if (!identity) return UsageError(err, "phone imsi");
  const HRESULT hr = RegistrySetString(HKEY_LOCAL_MACHINE, kSimStateKey, u"Identity", identity->c_str());
  // Only S_OK counts as success here, not other success codes.
  return hr == S_OK ? kExitOk : Fail(err, "cannot set the SIM's identity" + StoreResultReason(hr));
}

}  // namespace velora::device
