// A fake "MMSTransport.Dll", the outside MMS client's transport library: its
// forwarding form for a message is the journal line "mms forward ID", ID the
// message's number in messages.db. An identifier of no message opens
// nothing and answers E_INVALIDARG.
#include <type_traits>

#include "platform/ce/errors.h"
#include "platform/mapi/mail_actions.h"
#include "platform/mms/transport_abi.h"
#include "tools/fakes/companions/companion_device.h"

COMPANION_EXPORT int32_t ForwardMsgWithUI(const uint8_t* entryId, uint32_t count) {
  if (entryId == nullptr) return E_INVALIDARG;
  velora::fakes::UseOwnDevice();
  return MmsClientForwardMessage(std::span<const uint8_t>(entryId, count));
}

static_assert(std::is_same_v<decltype(&ForwardMsgWithUI), MmsForwardMsgWithUI>);
