/*
 * Runs the mail command. `mail deliver ...` goes on to DeliverMail, and `mail store
 * list|add|remove` lists or changes the phone's message stores through the mapi store functions.
 * Each failure ends as one line and an exit status.
 */
#include <optional>

#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "platform/mapi/message_stores.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"
#include "tools/velora-device/mail_deliver.h"
#include "tools/velora-device/store_change_report.h"

namespace velora::device {
namespace {

int Usage(std::ostream& err) {
  err << "velora-device: wrong arguments for mail\n" << UsageText();
  return kExitUsage;
}

int List(std::ostream& out, std::ostream& err) {
  // The last error is cleared first, so that a failed read that sets no error of its own is not
  // reported with an older one.
  SetLastError(ERROR_SUCCESS);
  const auto stores = mapi::ReadMessageStores();
  if (!stores) return Fail(err, "cannot read the message stores" + StoreErrorReason(GetLastError()));
  for (const auto& store : *stores) out << ce::Utf16ToUtf8(store.displayName) << "\n";
  return kExitOk;
}

int Change(const std::string& verb, const std::u16string& name, std::ostream& err) {
  // Any verb but "add" reaches here only as "remove", since RunMail has checked it;
  // ReportStoreChange turns the outcome into the status.
  return ReportStoreChange(verb == "add" ? mapi::AddMessageStore(name) : mapi::RemoveMessageStore(name), name, err);
}

int RunMail(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (!args.empty() && args[0] == "deliver") return DeliverMail({args.begin() + 1, args.end()}, out, err);
  if (args.size() < 2 || args[0] != "store") return Usage(err);
  if (args[1] == "list") return args.size() == 2 ? List(out, err) : Usage(err);
  if (args.size() != 3 || (args[1] != "add" && args[1] != "remove")) return Usage(err);
  // A name that StoreNameWord refuses is a usage error, not a failure.
  const auto name = StoreNameWord(args[2]);
  if (!name) return Usage(err);
  return Change(args[1], *name, err);
}

}  // namespace

const Command kMailCommand{"mail",
                           "mail store add NAME | remove NAME | list\tthe phone's message stores (mail accounts, "
                           "SMS), in messages.db\n"
                           "mail deliver STORE --from ADDR [--name TEXT] [--to ADDR] [--subject TEXT]\n"
                           "\t(--text TEXT | --html FILE | --mime FILE)\n"
                           "\tan e-mail arrives in STORE/Inbox, unread; prints its ID\n",
                           RunMail};

}  // namespace velora::device
