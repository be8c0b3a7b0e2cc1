// `velora-device message`: the phone's messages as its messaging program
// sees them: listed newest first, shown with their body, deleted, and a
// watch of the stores' notifications.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "platform/ce/time/clock.h"
#include "platform/mapi/message_writes.h"
#include "services/messaging/mail_message.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/message_query.h"
#include "tools/velora-device/phone_messages.h"
#include "tools/velora-device/watch_options.h"

namespace velora::device {
namespace {

std::u16string TextAt(const SRow& columns, size_t position) {
  const auto* text = std::get_if<std::u16string>(&columns[position].value);
  return text != nullptr ? *text : std::u16string();
}

std::string FolderWord(mapi::Folder folder) { return ce::Utf16ToUtf8(mapi::FolderName(folder)); }

// "2024-03-10T12:00:00Z", or empty for no time.
std::string TimeText(FILETIME time) {
  SYSTEMTIME parts{};
  if (time == 0 || !FileTimeToSystemTime(&time, &parts)) return {};
  char text[64];
  std::snprintf(text,
                sizeof text,
                "%04u-%02u-%02uT%02u:%02u:%02uZ",
                parts.wYear,
                parts.wMonth,
                parts.wDay,
                parts.wHour,
                parts.wMinute,
                parts.wSecond);
  return text;
}

int List(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  if (words.size() > 2) return UsageError(err, "message list");
  std::optional<std::u16string> store;
  std::optional<mapi::Folder> folder;
  if (!words.empty()) store = ce::Utf8ToUtf16(words[0]);
  if (words.size() == 2) {
    folder = mapi::FolderNamed(ce::Utf8ToUtf16(words[1]));
    if (!folder) return Fail(err, "no folder " + words[1]);
  }
  MessagingLogon logon;
  if (!logon.ok()) return Fail(err, "cannot log on to the messaging interface");
  if (store) {
    boost::intrusive_ptr<IMsgStore> opened;
    if (const HRESULT hr = OpenMsgStoreNamed(logon.session(), *store, &opened); hr == MAPI_E_NOT_FOUND) {
      return Fail(err, "no message store " + words[0]);
    } else if (FAILED(hr)) {
      return Fail(err, "cannot read the messages" + StoreResultReason(hr));
    }
  }
  DWORD error = ERROR_SUCCESS;
  const auto messages = ListPhoneMessages(logon.session(), store, folder, &error);
  if (!messages) return Fail(err, "cannot read the messages" + StoreErrorReason(error));
  for (const PhoneMessage& message : *messages) {
    const auto* flags = std::get_if<LONG>(&message.columns[8].value);
    const bool unread = flags == nullptr || (*flags & MSGFLAG_READ) == 0;
    std::u16string sender = TextAt(message.columns, 1);
    if (sender.empty()) sender = TextAt(message.columns, 2);
    out << message.number << "\t" << OneLine(message.store) << "\t" << FolderWord(message.folder) << "\t"
        << OneLine(TextAt(message.columns, 7)) << "\t" << OneLine(sender) << "\t" << OneLine(TextAt(message.columns, 3))
        << "\t" << (unread ? "unread" : "read") << "\n";
  }
  return kExitOk;
}

// The message the words name by its ID; `verb` for the usage.
std::optional<PhoneMessage> Named(MessagingLogon& logon, const std::vector<std::string>& words, const char* verb,
                                  std::ostream& err, int* exit) {
  const auto number = words.size() == 1 ? ParseMessageNumber(words[0]) : std::nullopt;
  if (!number) {
    *exit = UsageError(err, std::string("message ") + verb);
    return std::nullopt;
  }
  if (!logon.ok()) {
    *exit = Fail(err, "cannot log on to the messaging interface");
    return std::nullopt;
  }
  MessageLookup lookup = FindPhoneMessage(logon.session(), *number);
  if (lookup.error != ERROR_SUCCESS) {
    *exit = Fail(err, "cannot read the messages" + StoreErrorReason(lookup.error));
  } else if (!lookup.message) {
    *exit = Fail(err, "no message " + words[0]);
  }
  return std::move(lookup.message);
}

int Show(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  MessagingLogon logon;
  int exit = kExitOk;
  const auto found = Named(logon, words, "show", err, &exit);
  if (!found) return exit;
  Velora::database::MessageID id;
  id.Init(static_cast<uint32_t>(found->id.size()), found->id.data());
  Velora::database::MailMessage message;
  message.Bind(id, found->storeObject);
  message.FetchDataFromStore(false);
  const auto* time = std::get_if<FILETIME>(&found->columns[4].value);
  const auto line = [&out](const char* name, std::u16string_view value) {
    out << name << "\t" << OneLine(value) << "\n";
  };
  out << "ID\t" << found->number << "\n";
  line("store", found->store);
  line("folder", mapi::FolderName(found->folder));
  line("class", TextAt(found->columns, 7));
  line("sender", message.GetSender().view());
  line("senderAddress", TextAt(found->columns, 2));
  line("receiver", message.GetReceiver().view());
  line("subject", message.GetSubject().view());
  out << "time\t" << TimeText(time != nullptr ? *time : 0) << "\n";
  out << "size\t" << message.GetSize() << "\n";
  out << "unread\t" << (message.GetUnread() ? "true" : "false") << "\n";
  line("body", message.GetBody().view());
  return kExitOk;
}

int Delete(const std::vector<std::string>& words, std::ostream& err) {
  MessagingLogon logon;
  int exit = kExitOk;
  const auto found = Named(logon, words, "delete", err, &exit);
  if (!found) return exit;
  const auto folder = OpenFolderOf(*found);
  const EntryId ids[] = {found->id};
  if (!folder) return Fail(err, "cannot delete message " + words[0] + StoreErrorReason(GetLastError()));
  if (const HRESULT hr = folder->DeleteMessages(ids); hr != S_OK) {
    return Fail(err, "cannot delete message " + words[0] + StoreResultReason(hr));
  }
  return kExitOk;
}

// A folder by its short word (inbox, outbox, drafts, sent, deleted) or by
// its own name ("Sent Items").
std::optional<mapi::Folder> FolderOfWord(const std::string& word) {
  static const std::pair<const char*, mapi::Folder> kWords[] = {{"inbox", mapi::Folder::Inbox},
                                                                {"outbox", mapi::Folder::Outbox},
                                                                {"drafts", mapi::Folder::Drafts},
                                                                {"sent", mapi::Folder::SentItems},
                                                                {"deleted", mapi::Folder::DeletedItems}};
  for (const auto& [text, folder] : kWords) {
    if (word == text) return folder;
  }
  return mapi::FolderNamed(ce::Utf8ToUtf16(word));
}

// As the messaging program moves a message (into Deleted Items when the
// user deletes it, say): within its own store, told as a move; prints the
// message's ID in its new folder.
int Move(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  if (words.size() != 2 || !ParseMessageNumber(words[0])) return UsageError(err, "message move");
  const auto folder = FolderOfWord(words[1]);
  if (!folder) return Fail(err, "no folder " + words[1]);
  MessagingLogon logon;
  int exit = kExitOk;
  const auto found = Named(logon, {words[0]}, "move", err, &exit);
  if (!found) return exit;
  const int64_t number = found->number;
  SetLastError(ERROR_SUCCESS);
  if (!mapi::MoveMessage(number, *folder)) {
    return Fail(err, "cannot move message " + words[0] + StoreErrorReason(GetLastError()));
  }
  out << number << "\n";
  return kExitOk;
}

// Prints each notification as it comes, on the notifier's thread.
class PrintingSink final : public IMAPIAdviseSink {
 public:
  PrintingSink(std::ostream& out, std::optional<long> count) : out_(out), count_(count) {}

  ULONG OnNotify(ULONG count, const NOTIFICATION* notifications) override {
    std::lock_guard lock(mutex_);
    for (ULONG i = 0; i < count && !Done(); ++i) {
      const auto target = mapi::ReadEntryId(notifications[i].entryId);
      const char* word = EventWord(notifications[i].ulEventType);
      if (!target || word == nullptr) continue;
      out_ << word << "\t" << target->message << std::endl;
      ++reported_;
    }
    if (Done()) done_.notify_all();
    return S_OK;
  }

  // True when the count was reached, false when `timeout` passed first.
  bool Wait(std::optional<long> timeout) {
    std::unique_lock lock(mutex_);
    if (!timeout) {
      done_.wait(lock, [this] { return Done(); });
      return true;
    }
    return done_.wait_for(lock, std::chrono::seconds(*timeout), [this] { return Done(); });
  }

 private:
  static const char* EventWord(ULONG event) {
    switch (event) {
      case fnevObjectCreated: return "created";
      case fnevObjectDeleted: return "deleted";
      case fnevObjectModified: return "modified";
      case fnevObjectMoved: return "moved";
      default: return nullptr;
    }
  }
  bool Done() const { return count_ && reported_ >= *count_; }

  std::ostream& out_;
  const std::optional<long> count_;
  std::mutex mutex_;  // guards reported_ and the output
  std::condition_variable done_;
  long reported_ = 0;
};

int Watch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  bool explained = false;
  const auto options = ParseWatchOptions(args, &err, &explained);
  if (!options && explained) return kExitUsage;
  if (!options || !options->words.empty()) return UsageError(err, "message watch");
  MessagingLogon logon;
  const auto stores = mapi::ReadMessageStores();
  if (!logon.ok() || !stores) return Fail(err, "cannot watch the message stores");
  boost::intrusive_ptr<PrintingSink> sink(new PrintingSink(out, options->count));
  std::vector<std::pair<boost::intrusive_ptr<IMsgStore>, ULONG>> advised;
  for (const auto& row : *stores) {
    boost::intrusive_ptr<IMsgStore> store;
    ULONG connection = 0;
    if (FAILED(OpenMsgStoreNamed(logon.session(), row.displayName, &store)) ||
        FAILED(store->Advise(
            fnevObjectCreated | fnevObjectDeleted | fnevObjectModified | fnevObjectMoved, sink, &connection))) {
      return Fail(err, "cannot watch the message stores");
    }
    advised.emplace_back(store, connection);
  }
  const bool reached = sink->Wait(options->timeout);
  for (const auto& [store, connection] : advised) store->Unadvise(connection);
  return reached ? kExitOk : Fail(err, "timed out watching the messages");
}

int RunMessage(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return UsageError(err, "message");
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "list") return List(rest, out, err);
  if (args[0] == "show") return Show(rest, out, err);
  if (args[0] == "delete") return Delete(rest, err);
  if (args[0] == "move") return Move(rest, out, err);
  if (args[0] == "watch") return Watch(rest, out, err);
  if (args[0] == "query") return RunMessageQuery(rest, out, err);
  return UsageError(err, "message " + args[0]);
}

}  // namespace

const Command kMessageCommand{
    "message",
    "message list [STORE [FOLDER]]\n"
    "\tID<TAB>STORE<TAB>FOLDER<TAB>CLASS<TAB>SENDER<TAB>SUBJECT<TAB>unread|read,\n"
    "\tnewest first\n"
    "message show ID\tNAME<TAB>VALUE per property, then body<TAB>its text\n"
    "message delete ID\tdelete a message\n"
    "message move ID inbox|sent|drafts|outbox|deleted|FOLDER\tmove a message within its store, print its ID\n"
    "message watch [--count N] [--timeout SEC]\n"
    "\tcreated|deleted|modified|moved<TAB>ID per notification\n"
    "message query STORE [--sent] [--where FIELD OP VALUE]... [--or] [--sort FIELD [--desc]]\n"
    "\t[--watch] [--count N] [--timeout SEC]\n"
    "\ta live query: INDEX<TAB>ID<TAB>SENDER<TAB>SUBJECT per row, then ready; watching,\n"
    "\tadded|removed|replaced<TAB>INDEX<TAB>ID or reset per change\n"
    "\t(ID: the message's number in messages.db; texts show line breaks as \\n)\n",
    RunMessage};

}  // namespace velora::device
