// `velora-device account list`: the mail accounts as the messaging service
// lists them, each with its store's address.
#include "foundation/base/exception.h"
#include "platform/ce/text.h"
#include "platform/mapi/message_stores.h"
#include "services/messaging/mail_account_database.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/phone_messages.h"

namespace velora::device {
namespace {

int RunAccount(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1 || args[0] != "list") return UsageError(err, "account");
  try {
    Velora::database::MailAccountDatabase accounts(nullptr);
    const auto result = accounts.Select(nullptr, nullptr);
    const auto stores = mapi::ReadMessageStores();
    if (!stores) return Fail(err, "cannot read the message stores");
    for (uint32_t i = 0; i < result->GetCount(); ++i) {
      const Velora::string name = result->GetItem(i)->GetAccountName();
      std::u16string address;
      for (const auto& store : *stores) {
        if (store.displayName == name.view()) address = store.address;
      }
      out << OneLine(name.view()) << "\t" << OneLine(address) << "\n";
    }
    return kExitOk;
  } catch (const Velora::Exception& e) {
    return Fail(err, ce::Utf16ToUtf8(std::u16string(e.GetMessage().view())));
  }
}

}  // namespace

const Command kAccountCommand{
    "account",
    "account list\tNAME<TAB>ADDRESS of each mail account (not SMS; ActiveSync only when it syncs mail)\n",
    RunAccount};

}  // namespace velora::device
