// `velora-device account`: the mail accounts as the messaging service lists
// them, each with its store's address; a provisioned account's settings;
// whether a text is its secret (the secret itself is never printed); and
// an account removed as the user removes it in the settings.
#include "foundation/base/exception.h"
#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "platform/mapi/email_config.h"
#include "platform/mapi/message_stores.h"
#include "services/messaging/mail_account_database.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/phone_messages.h"
#include "tools/velora-device/store_change_report.h"

namespace velora::device {
namespace {

// Each account's address is that of the last store whose display name equals the account name; an
// account with no such store prints an empty address.
int List(std::ostream& out, std::ostream& err) {
  try {
    Velora::database::MailAccountDatabase accounts(nullptr);
    const auto result = accounts.Select(nullptr, nullptr);
    // Cleared first so a failed read reports its own error and not one left by the database query.
    SetLastError(ERROR_SUCCESS);
    const auto stores = mapi::ReadMessageStores();
    if (!stores) return Fail(err, "cannot read the message stores" + StoreErrorReason(GetLastError()));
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
    if (const auto result = e.GetResult()) return Fail(err, "cannot read the mail accounts" + StoreResultReason(*result));
    return Fail(err, "cannot read the mail accounts: " + ce::Utf16ToUtf8(std::u16string(e.GetMessage().view())));
  }
}

int Show(const std::u16string& name, const std::string& word, std::ostream& out, std::ostream& err) {
  const auto settings = mapi::ReadEmailAccountSettings(name);
  if (!settings) return Fail(err, "no provisioned account " + word);
  // The five fields always print in this order; a field missing from the settings prints an empty
  // value, and a repeated one prints its last value.
  for (const char16_t* field : {u"SERVICETYPE", u"INSERVER", u"OUTSERVER", u"AUTHNAME", u"REPLYADDR"}) {
    std::u16string value;
    for (const auto& parm : *settings) {
      if (parm.name == field) value = parm.value;
    }
    out << ce::Utf16ToUtf8(field) << "\t" << OneLine(value) << "\n";
  }
  return kExitOk;
}

// Commands are chosen by argument count and verb together, so "show" with an extra argument is a
// usage error; a NAME that StoreNameWord rejects is one as well.
int RunAccount(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && args[0] == "list") return List(out, err);
  const auto name = args.size() >= 2 ? StoreNameWord(args[1]) : std::nullopt;
  if (!name) return UsageError(err, "account");
  if (args.size() == 2 && args[0] == "show") return Show(*name, args[1], out, err);
  if (args.size() == 2 && args[0] == "remove") return ReportStoreChange(mapi::RemoveMessageStore(*name), *name, err);
  if (args.size() == 3 && args[0] == "check-secret") {
    const auto text = ce::TryUtf8ToUtf16(args[2]);
    // Text that is not valid UTF-8 fails like a wrong secret, with exit 1 and nothing printed.
    return text && mapi::EmailAccountSecretIs(*name, *text) ? kExitOk : kExitFailed;
  }
  return UsageError(err, "account");
}

}  // namespace

const Command kAccountCommand{
    "account",
    "account list\tNAME<TAB>ADDRESS of each mail account (not SMS; ActiveSync only when it syncs mail)\n"
    "account show NAME\tFIELD<TAB>VALUE of a provisioned account: SERVICETYPE, INSERVER, OUTSERVER,\n"
    "\tAUTHNAME, REPLYADDR (never its secret)\n"
    "account check-secret NAME TEXT\texit 0 when TEXT is the account's stored secret, else 1\n"
    "account remove NAME\tthe account's store removed with its messages, settings and secret, as the\n"
    "\tuser removes it in the settings\n",
    RunAccount};

}  // namespace velora::device
