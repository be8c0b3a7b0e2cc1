/*
 * Tests the live result that MailDatabase::Select returns for the SMS store as messages arrive,
 * are deleted, changed and moved through the MAPI layer. Each notification first raises a
 * per-message signal such as MessageCreated. Created messages are then queued and join the
 * collection only after the fetch delay, while deletions and changes update it on a plain pump.
 * LiveResultTest records both kinds of events into one list so the tests can check their order.
 * Numbers turns the listed identifiers back into message numbers to check placement.
 */
#include "services/messaging/mail_query_result.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mapi/message_writes.h"
#include "services/messaging/mail_database.h"
#include "tests/services/messaging/mail_store_fixture.h"

namespace {

using Velora::database::MailDatabase;
using Velora::database::MailMessage;
using Velora::database::MailSortBy;
using Velora::database::MailWhereCondition;
using Velora::database::MessageID;
using Velora::database::Operator;
using Velora::database::SortDirection;
using velora::testing::AtMinute;
using velora::testing::CollectionRecorder;
using velora::testing::FromSender;
using velora::testing::MailStoreTest;
using velora::testing::ToReceiver;
using velora::testing::WithSubject;

// A live query of the SMS store whose collection events and message events
// land in one list, in the order they fire.
class LiveResultTest : public MailStoreTest {
 protected:
  // The recorder is created before the message signals are connected because Note appends to its
  // list. The cast to MailQueryResult is what gives access to those message signals.
  void Open(MailWhereCondition* where = nullptr, MailSortBy* sortBy = nullptr) {
    database_.emplace(u"SMS", nullptr);
    result_ = database_->Select(where, sortBy);
    live_ = static_cast<Velora::database::MailQueryResult*>(result_.get());
    recorder_.emplace(*result_);
    live_->MessageCreated.Connect(this, &LiveResultTest::Created);
    live_->MessageDeleted.Connect(this, &LiveResultTest::Deleted);
    live_->MessageChanged.Connect(this, &LiveResultTest::Changed);
    live_->MessageMoved.Connect(this, &LiveResultTest::Moved);
  }
  std::vector<std::string>& Events() { return recorder_->events; }
  std::vector<int64_t> Listed() { return Numbers(*result_); }

  // One commit that tells of `changes` (made up by the test) and writes nothing else.
  static void Tell(std::vector<mapi::Change> told) {
    // Nothing is written to the database, so the told changes may name messages that are already
    // listed or that do not exist at all.
    ASSERT_TRUE(mapi::WriteMessages([&](ce::sqlite::Connection&, std::vector<mapi::Change>& changes) {
      changes = told;
      return true;
    }));
  }
  // Takes the first row of the store list, which these tests treat as the SMS store added first in
  // SetUp.
  static int64_t SmsStore() { return mapi::ReadMessageStores().value()[0].row; }

  // Declaration order matters for teardown: recorder_ is destroyed first and disconnects from
  // *result_ while that result is still alive.
  std::optional<MailDatabase> database_;
  boost::intrusive_ptr<Velora::database::IQueryResult<MailMessage>> result_;
  Velora::database::MailQueryResult* live_ = nullptr;
  std::optional<CollectionRecorder> recorder_;

 private:
  // Writes message events into the same list as the recorder's collection events, as the signal
  // name followed by the message number, e.g. "MessageCreated #7".
  void Note(const char* what, const MessageID& id) {
    Events().push_back(std::string(what) + " #" + std::to_string(velora::testing::NumberOf(id)));
  }
  void Created(MessageID id) { Note("MessageCreated", id); }
  void Deleted(MessageID id) { Note("MessageDeleted", id); }
  void Changed(MessageID id) { Note("MessageChanged", id); }
  void Moved(MessageID id) { Note("MessageMoved", id); }
};

struct ArrivalCase {
  const char* name;
  bool sorted;
  SortDirection::Value direction;
  int minute;         // of the new message; the listed ones are of minutes 0, 2 and 4
  uint32_t expected;  // its index
};

class ArrivalTest : public LiveResultTest, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(ArrivalTest, ANewInboxMessageJoinsAfterTheDelayAtItsPlaceInTheOrder) {
  for (const int minute : {0, 2, 4}) Deliver(u"SMS", mapi::Folder::Inbox, AtMinute(minute));
  MailSortBy sortBy;
  sortBy.SORTBY(u"DeliveryTime", GetParam().direction);
  Open(nullptr, GetParam().sorted ? &sortBy : nullptr);
  const int64_t added = Deliver(u"SMS", mapi::Folder::Inbox, AtMinute(GetParam().minute));
  PumpWaiting();
  EXPECT_EQ(Events(), std::vector<std::string>{"MessageCreated #" + std::to_string(added)})
      << "queued, not listed before the delay";
  EXPECT_EQ(result_->GetCount(), 3u);
  // After the delay exactly one collection event follows, "added <index> 1", so the queued message
  // joins as a single insertion.
  PassFetchDelay();
  ASSERT_EQ(result_->GetCount(), 4u);
  EXPECT_EQ(Events().back(), "added " + std::to_string(GetParam().expected) + " 1");
  EXPECT_EQ(Events().size(), 2u);
  EXPECT_EQ(Listed()[GetParam().expected], added);
}

// The listed messages sit at minutes 0, 2 and 4. A new one at minute 5 goes first when
// newest-first and last (index 3) when oldest-first. Minute 3 oldest-first lands at index 2,
// between minutes 2 and 4. Without a sort order, the minute-1 message is still appended at index
// 3.
INSTANTIATE_TEST_SUITE_P(Orders, ArrivalTest,
                         ::testing::Values(ArrivalCase{"NewestFirst", true, SortDirection::Descending, 5, 0},
                                           ArrivalCase{"OldestFirst", true, SortDirection::Ascending, 5, 3},
                                           ArrivalCase{"Between", true, SortDirection::Ascending, 3, 2},
                                           ArrivalCase{"Unordered", false, SortDirection::Ascending, 1, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

struct IgnoredArrivalCase {
  const char* name;
  mapi::Folder folder;
  const char16_t* sender;
};

class IgnoredArrivalTest : public LiveResultTest, public ::testing::WithParamInterface<IgnoredArrivalCase> {};

TEST_P(IgnoredArrivalTest, AMessageOutsideTheQueryChangesNothing) {
  const int64_t listed = Deliver(u"SMS", mapi::Folder::Inbox);
  MailWhereCondition where;
  where.SetCondition(u"Sender", Operator::Equals, u"Ann");
  Open(&where);
  // Drafts and Outbox lie outside the query even when the sender matches, and Bob fails the sender
  // condition. The Work store delivery is outside the SMS database altogether.
  Deliver(u"SMS", GetParam().folder, FromSender(GetParam().sender));
  Deliver(u"Work", mapi::Folder::Inbox);
  PassFetchDelay();
  // The created notification itself is heard for a query folder only.
  for (const std::string& event : Events()) EXPECT_EQ(event.rfind("MessageCreated", 0), 0u) << event;
  // Collection events would start with "added", which the prefix check above rules out, and the
  // list still holds only the message delivered before Open.
  EXPECT_EQ(Listed(), std::vector<int64_t>{listed});
}

INSTANTIATE_TEST_SUITE_P(Arrivals, IgnoredArrivalTest,
                         ::testing::Values(IgnoredArrivalCase{"Drafts", mapi::Folder::Drafts, u"Ann"},
                                           IgnoredArrivalCase{"Outbox", mapi::Folder::Outbox, u"Ann"},
                                           IgnoredArrivalCase{"NotMatching", mapi::Folder::Inbox, u"Bob"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LiveResultTest, EveryMessageOfOneCommitJoins) {
  Open();
  const int64_t store = SmsStore();
  std::vector<int64_t> made;
  // Both rows are inserted and both created changes reported in the same commit, each naming the
  // Inbox as its folder.
  ASSERT_TRUE(mapi::WriteMessages([&](ce::sqlite::Connection& db, std::vector<mapi::Change>& changes) {
    for (int i = 0; i < 2; ++i) {
      auto insert = db.Prepare("INSERT INTO messages(store, folder, subject) VALUES (?1, 1, 'batch')");
      insert.Bind(1, store);
      if (insert.Step() != SQLITE_DONE) return false;
      made.push_back(sqlite3_last_insert_rowid(db.get()));
      changes.push_back({fnevObjectCreated, store, made.back(), mapi::Folder::Inbox, mapi::Folder::Inbox, {}});
    }
    return true;
  }));
  PassFetchDelay();
  EXPECT_EQ(Listed(), made);
  // The two add events together count 2 whichever message joins first: in insertion order they
  // read index 0 then 1, in reverse order index 0 twice.
  EXPECT_EQ(std::count(Events().begin(), Events().end(), "added 0 1") +
                std::count(Events().begin(), Events().end(), "added 1 1"),
            2);
}

TEST_F(LiveResultTest, AMessageToldOfAgainIsListedOnce) {
  const int64_t listed = Deliver(u"SMS", mapi::Folder::Inbox);
  Open();
  // A second created change for an already listed message is dropped before any signal: not even
  // MessageCreated is recorded.
  Tell({{fnevObjectCreated, SmsStore(), listed, mapi::Folder::Inbox, mapi::Folder::Inbox, {}}});
  PassFetchDelay();
  EXPECT_EQ(Listed(), std::vector<int64_t>{listed});
  EXPECT_TRUE(Events().empty());
}

TEST_F(LiveResultTest, AMessageThatCannotBeFetchedIsPlacedAfterItsLastAttempt) {
  Open();
  // No row 999 exists, yet after the delay it is listed once, with MessageCreated followed by a
  // single add at index 0.
  Tell({{fnevObjectCreated, SmsStore(), 999, mapi::Folder::Inbox, mapi::Folder::Inbox, {}}});
  PassFetchDelay();
  EXPECT_EQ(Listed(), std::vector<int64_t>{999});
  EXPECT_EQ(Events(), (std::vector<std::string>{"MessageCreated #999", "added 0 1"}));
}

TEST_F(LiveResultTest, AMessageDeletedBeforeItJoinedNeverJoins) {
  Open();
  // Delivered after Open, so it only waits in the queue. The deletion arrives during that wait,
  // and once the delay passes it is not listed.
  const int64_t number = Deliver(u"SMS", mapi::Folder::Inbox);
  const auto message = BoundMessage(u"SMS", number);
  MailDatabase(u"SMS", nullptr).Delete(message.get());
  PassFetchDelay();
  EXPECT_TRUE(Listed().empty());
}

TEST_F(LiveResultTest, ADeletionIsToldThenRemovedWhereTheMessageIsThen) {
  std::vector<int64_t> numbers;
  for (int i = 0; i < 4; ++i) numbers.push_back(Deliver(u"SMS", mapi::Folder::Inbox, AtMinute(i)));
  Open();
  // Two in one commit: the second's index moved when the first left.
  MapiSession session;
  boost::intrusive_ptr<IMsgStore> store;
  ASSERT_EQ(OpenMsgStoreNamed(session, u"SMS", &store), S_OK);
  EntryId inboxId;
  ASSERT_EQ(store->GetReceiveFolder(&inboxId), S_OK);
  boost::intrusive_ptr<IMAPIFolder> inbox;
  ASSERT_EQ(store->OpenFolder(inboxId, &inbox), S_OK);
  // The entry identifiers are built directly from store row, folder and number, so no message has
  // to be read first to name it.
  const EntryId ids[] = {
      mapi::MakeEntryId(mapi::NewSessionPrefix(),
                        {mapi::EntryTarget::Kind::Message, SmsStore(), mapi::Folder::Inbox, numbers[1]}),
      mapi::MakeEntryId(mapi::NewSessionPrefix(),
                        {mapi::EntryTarget::Kind::Message, SmsStore(), mapi::Folder::Inbox, numbers[3]})};
  ASSERT_EQ(inbox->DeleteMessages(ids), S_OK);
  PumpWaiting();
  // Both message signals fire before any collection change. In the list n0..n3, n1 leaves at index
  // 1. n3, now shifted from index 3 to 2, then leaves at index 2. All of this happens on a plain
  // pump without the fetch delay.
  EXPECT_EQ(Events(),
            (std::vector<std::string>{"MessageDeleted #" + std::to_string(numbers[1]),
                                      "MessageDeleted #" + std::to_string(numbers[3]),
                                      "removed 1 1",
                                      "removed 2 1"}));
  EXPECT_EQ(Listed(), (std::vector<int64_t>{numbers[0], numbers[2]}));
}

struct ChangeCase {
  const char* name;
  std::vector<ULONG> tags;
  bool shown;
};

class ChangeTest : public LiveResultTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeTest, OnlyAChangeOfAShownPropertyIsReadAgainAndReplaced) {
  Deliver(u"SMS", mapi::Folder::Inbox);
  // The unsorted list keeps delivery order, so this message sits at index 1.
  const int64_t changed = Deliver(u"SMS", mapi::Folder::Inbox, WithSubject(u"Old"));
  Open();
  ASSERT_EQ(result_->GetItem(1)->GetSubject(), u"Old");
  // The row is updated to "New" in every case; only the tags in the reported change decide whether
  // the message is read again.
  ASSERT_TRUE(mapi::WriteMessages([&](ce::sqlite::Connection& db, std::vector<mapi::Change>& changes) {
    auto update = db.Prepare("UPDATE messages SET subject = 'New' WHERE id = ?1");
    update.Bind(1, changed);
    changes.push_back(
        {fnevObjectModified, SmsStore(), changed, mapi::Folder::Inbox, mapi::Folder::Inbox, GetParam().tags});
    return update.Step() == SQLITE_DONE;
  }));
  PumpWaiting();
  // PR_SUBJECT, PR_MESSAGE_FLAGS and PR_CE_MIME_TEXT count as shown. PR_MESSAGE_SIZE alone or an
  // empty tag list does not, so then the listed copy keeps "Old" and not even MessageChanged is
  // recorded.
  if (GetParam().shown) {
    EXPECT_EQ(Events(), (std::vector<std::string>{"MessageChanged #" + std::to_string(changed), "replaced 1 1"}));
    EXPECT_EQ(result_->GetItem(1)->GetSubject(), u"New");
  } else {
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(result_->GetItem(1)->GetSubject(), u"Old") << "not read again";
  }
}

INSTANTIATE_TEST_SUITE_P(Tags, ChangeTest,
                         ::testing::Values(ChangeCase{"SizeOnly", {PR_MESSAGE_SIZE}, false},
                                           ChangeCase{"NoTags", {}, false}, ChangeCase{"Subject", {PR_SUBJECT}, true},
                                           ChangeCase{"FlagsAmongOthers", {PR_MESSAGE_SIZE, PR_MESSAGE_FLAGS}, true},
                                           ChangeCase{"MimeText", {PR_CE_MIME_TEXT}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MoveCase {
  const char* name;
  mapi::Folder from;
  mapi::Folder to;
  bool includeSentItems;
  std::vector<std::string> events;  // "#" stands for the moved message's number
  bool listedAfter;
};

class MoveTest : public LiveResultTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveTest, AMoveLeavesJoinsOrReidentifiesByItsFolders) {
  const MoveCase& c = GetParam();
  // Both messages use the fixture's default sender, which the query's Ann condition must match, as
  // the final sender check expects.
  const int64_t first = Deliver(u"SMS", mapi::Folder::Inbox, AtMinute(0));
  const int64_t moved = Deliver(u"SMS", c.from, AtMinute(1));
  MailWhereCondition where;
  where.SetCondition(u"Sender", Operator::Equals, u"Ann");
  where.m_includeSentItems = c.includeSentItems;
  Open(&where);
  ASSERT_TRUE(mapi::MoveMessage(moved, c.to));
  PassFetchDelay();
  std::vector<std::string> expected;
  for (std::string event : c.events) {
    // Inserts the moved message's number after each '#', so for number 12 "MessageMoved #" becomes
    // "MessageMoved #12".
    if (const auto hash = event.find('#'); hash != std::string::npos) event.insert(hash + 1, std::to_string(moved));
    expected.push_back(event);
  }
  EXPECT_EQ(Events(), expected);
  const auto listed = Listed();
  EXPECT_EQ(std::count(listed.begin(), listed.end(), moved), c.listedAfter ? 1 : 0);
  // The earlier inbox message is never touched and stays at index 0, which is why every added,
  // replaced or removed event names index 1.
  EXPECT_EQ(listed.front(), first);
  if (c.listedAfter) {
    // Listed under its new identifier: it reads from its new folder.
    MailMessage* message = result_->GetItem(static_cast<uint32_t>(listed.size() - 1));
    EXPECT_EQ(
        mapi::ReadEntryId(std::span<const uint8_t>(message->GetID().GetData(), message->GetID().GetSize()))->folder,
        c.to);
    EXPECT_EQ(message->GetSender(), u"Ann");
  }
}

// Leaving for Deleted Items, or for Sent Items when the query excludes them, removes index 1. Sent
// Items under a query that includes them keeps the item but replaces it under a new identifier.
// Drafts to Inbox joins at index 1. Drafts to Deleted Items touches nothing the query sees, so not
// even MessageMoved fires.
INSTANTIATE_TEST_SUITE_P(
    Moves, MoveTest,
    ::testing::Values(
        MoveCase{"InboxToDeletedItems",
                 mapi::Folder::Inbox,
                 mapi::Folder::DeletedItems,
                 false,
                 {"MessageMoved #", "removed 1 1"},
                 false},
        MoveCase{"InboxToSentItemsOfTheQuery",
                 mapi::Folder::Inbox,
                 mapi::Folder::SentItems,
                 true,
                 {"MessageMoved #", "replaced 1 1"},
                 true},
        MoveCase{"InboxToSentItemsOutsideTheQuery",
                 mapi::Folder::Inbox,
                 mapi::Folder::SentItems,
                 false,
                 {"MessageMoved #", "removed 1 1"},
                 false},
        MoveCase{
            "DraftsToInbox", mapi::Folder::Drafts, mapi::Folder::Inbox, false, {"MessageMoved #", "added 1 1"}, true},
        MoveCase{"DraftsToDeletedItems", mapi::Folder::Drafts, mapi::Folder::DeletedItems, false, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
