/*
 * Runs a live mail query against one store and prints its rows, then "ready". With --watch it goes
 * on to print one line for each change to the result. The store name is first checked against the
 * messaging interface's store list, without regard to case. A MailDatabase is then opened and
 * selected with the parsed condition and order. The UI dispatcher is pumped until its queue drains
 * before rows are read. During a watch, EventPrinter mirrors the result's collection signals while
 * the dispatcher is pumped until the count or the timeout is reached.
 */
#include "tools/velora-device/message_query.h"

#include <algorithm>
#include <optional>

#include "foundation/base/exception.h"
#include "platform/ce/text.h"
#include "platform/mapi/message_stores.h"
#include "services/messaging/mail_database.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/message_query_words.h"
#include "tools/velora-device/phone_messages.h"
#include "tools/velora-device/ui_dispatcher.h"
#include "tools/velora-device/watch_options.h"

namespace velora::device {
namespace {

using Velora::database::IQueryResult;
using Velora::database::MailMessage;

// Reads the message number out of the ID's entry-ID bytes; an ID that does not decode prints as 0.
int64_t NumberOf(const Velora::database::MessageID& id) {
  const auto target = mapi::ReadEntryId(std::span<const uint8_t>(id.GetData(), id.GetSize()));
  return target ? target->message : 0;
}

// Whether the messaging interface has a store the mail store would open by
// that name (compared without regard to case).
std::optional<bool> StoreExists(const std::u16string& name) {
  // nullopt means the store list could not be read, which the caller reports apart from an unknown
  // name.
  const auto stores = mapi::ReadMessageStores();
  if (!stores) return std::nullopt;
  const Velora::string wanted(name.c_str());
  return std::any_of(stores->begin(), stores->end(), [&](const mapi::MessageStoreRow& row) {
    return Velora::string(row.displayName.c_str()).caselessEqual(wanted);
  });
}

// Prints each collection event with the identity of the row it names. It
// keeps the rows' IDs, so that a removed row is still named by its own.
class EventPrinter {
 public:
  // The IDs are snapshotted before connecting, so ids_ matches the result row for row when the
  // first event arrives.
  EventPrinter(IQueryResult<MailMessage>& result, std::ostream& out) : result_(result), out_(out) {
    for (uint32_t i = 0; i < result_.GetCount(); ++i) ids_.push_back(IdAt(i));
    result_.ItemsAdded.Connect(this, &EventPrinter::Added);
    result_.ItemsRemoved.Connect(this, &EventPrinter::Removed);
    result_.ItemsReplaced.Connect(this, &EventPrinter::Replaced);
    result_.CollectionReset.Connect(this, &EventPrinter::Reset);
  }
  // The printer is declared after the result it watches, so it is destroyed first and disconnects
  // while the result still exists.
  ~EventPrinter() {
    result_.ItemsAdded.Disconnect(this, &EventPrinter::Added);
    result_.ItemsRemoved.Disconnect(this, &EventPrinter::Removed);
    result_.ItemsReplaced.Disconnect(this, &EventPrinter::Replaced);
    result_.CollectionReset.Disconnect(this, &EventPrinter::Reset);
  }
  EventPrinter(const EventPrinter&) = delete;
  EventPrinter& operator=(const EventPrinter&) = delete;

  long printed() const { return printed_; }

 private:
  int64_t IdAt(uint32_t index) { return NumberOf(result_.GetItem(index)->GetID()); }
  void Print(const char* what, uint32_t index, int64_t id) {
    out_ << what << "\t" << index << "\t" << id << std::endl;
    ++printed_;
  }
  void Added(uint32_t index, uint32_t count) {
    // Rows are inserted one by one at their final positions. For example, index 1 and count 2
    // reads the IDs of result rows 1 and 2, after the rows already recorded from 1 onward shift
    // down by two.
    for (uint32_t i = index; i < index + count; ++i) {
      ids_.insert(ids_.begin() + i, IdAt(i));
      Print("added", i, ids_[i]);
    }
  }
  void Removed(uint32_t index, uint32_t count) {
    // Each pass erases at the same index because the following rows shift up. For example, index 2
    // and count 3 prints removed 2, 3, 4 with the IDs that used to sit at 2, 3 and 4.
    for (uint32_t i = 0; i < count && index < ids_.size(); ++i) {
      Print("removed", index + i, ids_[index]);
      ids_.erase(ids_.begin() + index);
    }
  }
  void Replaced(uint32_t index, uint32_t count) {
    // Replaced rows keep their position, so only their IDs are read again from the result.
    for (uint32_t i = index; i < index + count && i < ids_.size(); ++i) {
      ids_[i] = IdAt(i);
      Print("replaced", i, ids_[i]);
    }
  }
  // After a reset no row-level detail is known, so the whole ID list is rebuilt from the result
  // and one bare "reset" line is printed.
  void Reset() {
    ids_.clear();
    for (uint32_t i = 0; i < result_.GetCount(); ++i) ids_.push_back(IdAt(i));
    out_ << "reset" << std::endl;
    ++printed_;
  }

  IQueryResult<MailMessage>& result_;
  std::ostream& out_;
  std::vector<int64_t> ids_;
  long printed_ = 0;
};

}  // namespace

int RunMessageQuery(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  bool explained = false;
  const auto options = ParseWatchOptions(args, &err, &explained);
  if (!options && explained) return kExitUsage;
  // Options are parsed first; the words that remain must form the store, conditions and order.
  const auto query = options ? ParseMessageQueryWords(options->words) : std::nullopt;
  if (!query) return UsageError(err, "message query");
  const auto exists = StoreExists(query->store);
  if (!exists) return Fail(err, "cannot read the message stores");
  // An unknown store is refused here, before the database is opened under that name.
  if (!*exists) return Fail(err, "no message store " + ce::Utf16ToUtf8(query->store));
  UiDispatcher ui;
  try {
    Velora::database::MailDatabase database(Velora::string(query->store.c_str()), nullptr);
    const auto result = database.Select(query->where.get(), query->sortBy.get());
    // Rows that only the message itself can decide join in steps of their own.
    ui.PumpUntil([] { return Dispatcher::Instance().QueuedCount() == 0; }, std::nullopt);
    for (uint32_t i = 0; i < result->GetCount(); ++i) {
      MailMessage& message = *result->GetItem(i);
      Velora::string sender = message.GetSender();
      // The sender name is used when it is not empty; otherwise the sender address stands in.
      if (sender.length() == 0) sender = message.GetSenderAddress();
      out << i << "\t" << NumberOf(message.GetID()) << "\t" << OneLine(sender.view()) << "\t"
          << OneLine(message.GetSubject().view()) << "\n";
    }
    out << "ready" << std::endl;
    if (!query->watch) return kExitOk;
    // The printer is only created after "ready", so events raised while the rows are printed are
    // not reported.
    EventPrinter printer(*result, out);
    const std::optional<long> count = options->count;
    // Without a timeout this pumps until the count is reached.
    const bool finished =
        ui.PumpUntil([&] { return count && printer.printed() >= *count; },
                     options->timeout ? std::optional<std::chrono::seconds>(*options->timeout) : std::nullopt);
    // Without a count the watch ends with its timeout, as asked.
    return finished || !count ? kExitOk : Fail(err, "timed out watching the query");
  } catch (const Velora::Exception& e) {
    // Any database exception becomes a failure, with the exception's own message on err.
    return Fail(err, ce::Utf16ToUtf8(std::u16string(e.GetMessage().view())));
  }
}

}  // namespace velora::device
