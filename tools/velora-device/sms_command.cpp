// `velora-device sms deliver`: a text message arrives from the radio.
#include "platform/ce/text.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/message_delivery.h"

namespace velora::device {
namespace {

int RunSms(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // NUMBER is converted only for the exact form "deliver NUMBER TEXT". A failed UTF-8 conversion
  // gives nullopt and, like an empty number, ends in the usage error. An empty TEXT is still
  // accepted.
  const auto number = args.size() == 3 && args[0] == "deliver" ? ce::TryUtf8ToUtf16(args[1]) : std::nullopt;
  const auto text = args.size() == 3 ? ce::TryUtf8ToUtf16(args[2]) : std::nullopt;
  if (!number || number->empty() || !text) {
    return UsageError(err, "sms");
  }
  mapi::ArrivingMessage message;
  // The number is both the sender's name and address, and the text is stored as the subject.
  message.props = {{PR_MESSAGE_CLASS, std::u16string(u"IPM.SMStext")},
                   {PR_SENDER_NAME, *number},
                   {PR_SENDER_EMAIL_ADDRESS, *number},
                   {PR_SUBJECT, *text}};
  return DeliverToInbox(u"SMS", std::move(message), out, err);
}

}  // namespace

const Command kSmsCommand{
    "sms", "sms deliver NUMBER TEXT\ta text message arrives in SMS/Inbox, unread; prints its ID\n", RunSms};

}  // namespace velora::device
