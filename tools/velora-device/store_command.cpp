// `velora-device store`: message stores added and deleted as the phone's
// account settings do: a new account's store with its address and
// transport, and an account's store deleted through the mail store, which
// closes the messaging program first.
#include <algorithm>

#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "services/messaging/mail_database.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/store_change_report.h"

namespace velora::device {
namespace {

int Add(const std::vector<std::string>& words, std::ostream& err) {
  if (words.empty()) return UsageError(err, "store add");
  const auto name = StoreNameWord(words[0]);
  std::optional<std::u16string> address = u"", transport = u"";
  for (size_t i = 1; i < words.size(); i += 2) {
    if (i + 1 >= words.size() || (words[i] != "--address" && words[i] != "--transport")) {
      return UsageError(err, "store add");
    }
    (words[i] == "--address" ? address : transport) = ce::TryUtf8ToUtf16(words[i + 1]);
  }
  if (!name || !address || !transport) return UsageError(err, "store add");
  return ReportStoreChange(mapi::AddMessageStore(*name, *address, *transport), *name, err);
}

// Whether the mail store finds a store by the name among `stores`: one whose
// name is equal without regard to case.
bool OpensOne(const std::vector<mapi::MessageStoreRow>& stores, const std::u16string& name) {
  const Velora::string wanted(name.c_str());
  return std::any_of(stores.begin(), stores.end(), [&](const mapi::MessageStoreRow& row) {
    return Velora::string(row.displayName.c_str()).caselessEqual(wanted);
  });
}

int Delete(const std::vector<std::string>& words, std::ostream& err) {
  const auto name = words.size() == 1 ? StoreNameWord(words[0]) : std::nullopt;
  if (!name) return UsageError(err, "store delete");
  // A store is said missing only where the stores could be read.
  SetLastError(ERROR_SUCCESS);
  const auto stores = mapi::ReadMessageStores();
  if (!stores) return Fail(err, "cannot read the message stores" + StoreErrorReason(GetLastError()));
  if (!OpensOne(*stores, *name)) return Fail(err, "no message store " + words[0]);
  // DeleteStore leaves why the store stays as the thread's last error.
  Velora::database::MailDatabase(Velora::string(name->c_str()), nullptr).DeleteStore();
  if (const DWORD failure = GetLastError(); failure != ERROR_SUCCESS) {
    return Fail(err, "cannot delete message store " + words[0] + StoreErrorReason(failure));
  }
  return kExitOk;
}

int RunStore(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  if (args.empty()) return UsageError(err, "store");
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "add") return Add(rest, err);
  if (args[0] == "delete") return Delete(rest, err);
  return UsageError(err, "store " + args[0]);
}

}  // namespace

const Command kStoreCommand{"store",
                            "store add NAME [--address ADDR] [--transport TEXT]\ta new account's message store\n"
                            "store delete NAME\tan account's store deleted with its messages, as the account\n"
                            "\tsettings do (NAME in any letter case)\n",
                            RunStore};

}  // namespace velora::device
