/*
 * Delivers one message into the Inbox of the store whose display name matches the given name
 * exactly. Before delivery it appends a delivery time of now and message flags of 0, so the
 * message arrives unread. On success it prints the new message's number.
 */
#include "tools/velora-device/message_delivery.h"

#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "platform/ce/time/clock.h"
#include "platform/mapi/message_stores.h"
#include "tools/velora-device/command_errors.h"

namespace velora::device {

int DeliverToInbox(const std::u16string& store, mapi::ArrivingMessage message, std::ostream& out, std::ostream& err) {
  // The last error is cleared first, so the reason given on failure comes from this call and not
  // from an earlier one.
  SetLastError(ERROR_SUCCESS);
  const auto stores = mapi::ReadMessageStores();
  if (!stores) return Fail(err, "cannot read the message stores" + StoreErrorReason(GetLastError()));
  for (const auto& row : *stores) {
    if (row.displayName != store) continue;
    // These props are added after any the caller supplied; flags of 0 carry no MSGFLAG_READ, so
    // the message is stored unread.
    message.props.emplace_back(PR_MESSAGE_DELIVERY_TIME, ce::SystemTimeNow());
    message.props.emplace_back(PR_MESSAGE_FLAGS, LONG{0});
    const auto number = mapi::DeliverMessage(row.row, mapi::Folder::Inbox, message);
    if (!number) return Fail(err, "cannot store the message" + StoreErrorReason(GetLastError()));
    out << *number << "\n";
    return kExitOk;
  }
  // Only reached when no store row has exactly this display name.
  return Fail(err, "no message store " + ce::Utf16ToUtf8(store));
}

}  // namespace velora::device
