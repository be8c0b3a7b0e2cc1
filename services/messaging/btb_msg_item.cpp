#include "services/messaging/btb_msg_item.h"

#include <string>

#include "platform/mms/client_database.h"
#include "platform/mms/client_program.h"

namespace Velora::database {
namespace {

// The client's words: "0" shows a box, "1" composes to an address (none
// given: to nobody yet). The address is an argument of its own, whatever
// quotes or spaces it holds.
constexpr char16_t kShowBox[] = u"0";
constexpr char16_t kComposeTo[] = u"1";

void StartClient(std::u16string first, std::u16string second) {
  const std::u16string arguments[] = {std::move(first), std::move(second)};
  mms::StartClient(arguments);
}

}  // namespace

void TBtbMsgItem::Open() const {
  mms::ClientDatabase client;
  client.OpenMessageByKey(mms::kAllMessages, Key.c_str());
}

void TBtbMsgItem::Delete() const {
  mms::ClientDatabase client;
  client.DeleteMessage(mms::kAllMessages, Key.c_str());
}

void TBtbMsgItem::Reply() const { StartClient(kComposeTo, std::u16string(m_senderAddress.view())); }

void TBtbMsgItem::OpenInbox() { StartClient(kShowBox, u"MSG_BOX"); }

void TBtbMsgItem::Compose() { StartClient(kComposeTo, u""); }

}  // namespace Velora::database
