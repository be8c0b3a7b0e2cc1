// The advise sink a mail store registers for its messages. The messaging
// interface calls it on a thread of its own, once per committed batch of
// changes; every notification of a call is copied and handed to the UI
// thread through the dispatcher, in the order given, and fired there as one
// of the four events. Listeners therefore run on the UI thread alone, in the
// order the store changed, and may connect and disconnect there at any time.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/events/event.h"
#include "platform/lua/call_context.h"
#include "platform/mapi/mapi_objects.h"
#include "services/messaging/message_id.h"

namespace Velora::database {

// The properties a modification notification names as changed.
struct PropertyTags {
  std::vector<ULONG> tags;
};

// A script listener receives the tags as an array of numbers.
void PushToLua(LuaCallContext& context, const PropertyTags& changed);

class MailAdviseSink final : public IMAPIAdviseSink {
 public:
  MailAdviseSink();

  // Any thread: posts each message notification; other objects' and copies'
  // notifications are not told. Always S_OK.
  ULONG OnNotify(ULONG count, const NOTIFICATION* notifications) override;

  zentrix::event<void(MessageID entry, MessageID parent)> ObjectCreated;
  zentrix::event<void(MessageID entry)> ObjectDeleted;
  zentrix::event<void(MessageID entry, PropertyTags changed)> ObjectModified;
  zentrix::event<void(MessageID entry, MessageID parent, MessageID oldEntry, MessageID oldParent)> ObjectMoved;

 private:
  // UI thread.
  void Fire(const NOTIFICATION& notification);

  int32_t m_ownerId = 0;
};

}  // namespace Velora::database
