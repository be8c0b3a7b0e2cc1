/*
 * Covers store notifications through IMAPIAdviseSink. RecordingSink copies each OnNotify batch
 * under a mutex, and WaitFor hands the batches back. In synchronous mode, which the fixture sets,
 * every notification arrives before the changing call returns, so tests read with WaitFor(0).
 * Without it, notifications come from a notifier thread and the test waits for a count. The tests
 * cover event order and identifiers, masks and stores, batching per commit, moves between folders,
 * two sessions, and delivered or refused messages.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/mapi/change_delivery.h"
#include "platform/mapi/message_writes.h"
#include "tests/platform/mapi/mapi_store_fixture.h"
#include "tests/support/test_deadline.h"

namespace {

using namespace mapi::testing;

// What each OnNotify call brought, copied while it lasted.
class RecordingSink final : public IMAPIAdviseSink {
 public:
  // Wakes any WaitFor blocked on the size of calls_.
  ULONG OnNotify(ULONG count, const NOTIFICATION* notifications) override {
    std::lock_guard lock(mutex_);
    calls_.emplace_back(notifications, notifications + count);
    arrived_.notify_all();
    return S_OK;
  }

  // The first `count` calls, once they have come (fewer after the test deadline).
  std::vector<std::vector<NOTIFICATION>> WaitFor(size_t count) {
    std::unique_lock lock(mutex_);
    // WaitFor(0) returns at once with whatever has arrived, which in synchronous mode is
    // everything.
    arrived_.wait_for(lock, velora::testing::TestDeadline(), [&] { return calls_.size() >= count; });
    return calls_;
  }

 private:
  std::mutex mutex_;  // guards calls_
  std::condition_variable arrived_;
  std::vector<std::vector<NOTIFICATION>> calls_;
};

// Flattens the event types of all calls in arrival order, dropping the call boundaries.
std::vector<ULONG> Events(const std::vector<std::vector<NOTIFICATION>>& calls) {
  std::vector<ULONG> events;
  for (const auto& call : calls) {
    for (const auto& notification : call) events.push_back(notification.ulEventType);
  }
  return events;
}

class SynchronousAdviseTest : public MapiStoreTest {
 protected:
  void SetUp() override {
    // Synchronous mode is set after the base set-up and cleared before the base tear-down.
    MapiStoreTest::SetUp();
    mapi::SetSynchronousNotifications(true);
  }
  void TearDown() override {
    mapi::SetSynchronousNotifications(false);
    MapiStoreTest::TearDown();
  }
};

TEST_F(SynchronousAdviseTest, EachChangeIsToldBeforeTheCallReturnsWithItsIdentifiers) {
  boost::intrusive_ptr<RecordingSink> sink(new RecordingSink);
  ULONG connection = 0;
  ASSERT_EQ(sms_->Advise(0x7C, sink, &connection), S_OK);
  auto message = NewMessage(*inbox_, u"Hi");
  const EntryId inInbox = EntryIdOf(*message);
  ASSERT_EQ(message->SubmitMessage(), S_OK);
  // Submitting moves the message to the sent-mail folder, so its entry ID changes.
  const EntryId inSent = EntryIdOf(*message);
  const EntryId ids[] = {inSent};
  ASSERT_EQ(OpenFolder(*sms_, PR_IPM_SENTMAIL_ENTRYID)->DeleteMessages(ids), S_OK);
  EXPECT_EQ(sms_->Unadvise(connection), S_OK);
  // A connection can be removed only once; the second attempt answers E_INVALIDARG.
  EXPECT_EQ(sms_->Unadvise(connection), E_INVALIDARG);
  const auto calls = sink->WaitFor(0);
  ASSERT_EQ(Events(calls),
            (std::vector<ULONG>{fnevObjectCreated, fnevObjectModified, fnevObjectMoved, fnevObjectDeleted}));
  // Entry IDs are compared through the session's CompareEntryIDs rather than byte by byte.
  const auto same = [&](const EntryId& a, const EntryId& b) {
    ULONG answer = FALSE;
    EXPECT_EQ(session_->CompareEntryIDs(a, b, &answer), S_OK);
    return answer == TRUE;
  };
  EXPECT_TRUE(same(calls[0][0].entryId, inInbox));
  // The modification lists the changed tags: subject, then sender name.
  EXPECT_EQ(calls[1][0].changedTags, (std::vector<ULONG>{PR_SUBJECT, PR_SENDER_NAME}));
  EXPECT_TRUE(same(calls[2][0].oldId, inInbox));
  EXPECT_TRUE(same(calls[2][0].entryId, inSent));
  // The move names both the new and the old parent folder, and the two must differ.
  EXPECT_FALSE(same(calls[2][0].parentId, calls[2][0].oldParentId));
  EXPECT_TRUE(same(calls[3][0].entryId, inSent));
}

TEST_F(SynchronousAdviseTest, OnlyTheMasksEventsOfItsOwnStoreAreTold) {
  boost::intrusive_ptr<RecordingSink> sink(new RecordingSink);
  ULONG connection = 0;
  ASSERT_EQ(sms_->Advise(fnevObjectCreated, sink, &connection), S_OK);
  auto work = OpenStoreNamed(*session_, u"Work");
  // A creation in another store must not be told. The sentinel in this store proves telling works
  // and is the only call.
  NewMessage(*OpenFolder(*work, 0), u"Not this store");
  NewMessage(*inbox_, u"Sentinel");
  const auto calls = sink->WaitFor(0);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(Events(calls), std::vector<ULONG>{fnevObjectCreated});
  EXPECT_EQ(sms_->Unadvise(connection), S_OK);
}

TEST_F(SynchronousAdviseTest, OneCommitIsOneCall) {
  auto first = NewMessage(*inbox_, u"One");
  auto second = NewMessage(*inbox_, u"Two");
  boost::intrusive_ptr<RecordingSink> sink(new RecordingSink);
  ULONG connection = 0;
  // The sink is advised after both creations, so only the deletions are recorded. One
  // DeleteMessages commit brings both in a single OnNotify call.
  ASSERT_EQ(sms_->Advise(0x7C, sink, &connection), S_OK);
  const EntryId ids[] = {EntryIdOf(*first), EntryIdOf(*second)};
  ASSERT_EQ(inbox_->DeleteMessages(ids), S_OK);
  const auto calls = sink->WaitFor(0);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(Events(calls), (std::vector<ULONG>{fnevObjectDeleted, fnevObjectDeleted}));
  EXPECT_EQ(sms_->Unadvise(connection), S_OK);
}

struct MoveCase {
  mapi::Folder from;
  mapi::Folder to;
};

class MoveAdviseTest : public SynchronousAdviseTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveAdviseTest, AMoveIsToldWithBothFoldersAndANewIdentifier) {
  // Passing 0 opens the inbox, and drafts are opened through PR_CE_IPM_DRAFTS_ENTRYID.
  auto source = OpenFolder(*sms_, GetParam().from == mapi::Folder::Inbox ? 0 : PR_CE_IPM_DRAFTS_ENTRYID);
  auto message = NewMessage(*source, u"Moving");
  const EntryId before = EntryIdOf(*message);
  const auto number = mapi::ReadEntryId(before)->message;
  boost::intrusive_ptr<RecordingSink> sink(new RecordingSink);
  ULONG connection = 0;
  ASSERT_EQ(sms_->Advise(0x7C, sink, &connection), S_OK);
  ASSERT_TRUE(mapi::MoveMessage(number, GetParam().to));
  // A number 100 past the message names nothing, so MoveMessage fails and nothing is told; the
  // event list below has only the one move.
  EXPECT_FALSE(mapi::MoveMessage(number + 100, GetParam().to)) << "no such message";
  const auto calls = sink->WaitFor(0);
  ASSERT_EQ(Events(calls), std::vector<ULONG>{fnevObjectMoved});
  const NOTIFICATION& moved = calls[0][0];
  EXPECT_EQ(mapi::ReadEntryId(moved.oldId)->folder, GetParam().from);
  EXPECT_EQ(mapi::ReadEntryId(moved.oldParentId)->folder, GetParam().from);
  EXPECT_EQ(mapi::ReadEntryId(moved.entryId)->folder, GetParam().to);
  EXPECT_EQ(mapi::ReadEntryId(moved.parentId)->folder, GetParam().to);
  // The message number survives the move while the folder part of the entry ID changes, so the old
  // ID no longer opens anything.
  EXPECT_EQ(mapi::ReadEntryId(moved.entryId)->message, number) << "its number stays";
  boost::intrusive_ptr<IMessage> reopened;
  EXPECT_EQ(sms_->OpenMessage(before, &reopened), MAPI_E_NOT_FOUND) << "the old identifier names nothing";
  EXPECT_EQ(sms_->OpenMessage(moved.entryId, &reopened), S_OK);
  EXPECT_EQ(sms_->Unadvise(connection), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Folders, MoveAdviseTest,
                         ::testing::Values(MoveCase{mapi::Folder::Inbox, mapi::Folder::DeletedItems},
                                           MoveCase{mapi::Folder::Drafts, mapi::Folder::Inbox}));

using FollowedAdviseTest = MapiStoreTest;

// This test has no synchronous mode: both sinks are told on the notifier thread. Each WaitFor(3)
// blocks until three calls have arrived or the deadline has passed.
TEST_F(FollowedAdviseTest, TwoSessionsHearTheSameChangesInCommitOrderOnTheNotifierThread) {
  std::unique_ptr<MapiSession> second;
  ASSERT_EQ(MAPILogonEx(second), S_OK);
  auto secondStore = OpenStoreNamed(*second, u"SMS");
  boost::intrusive_ptr<RecordingSink> here(new RecordingSink), there(new RecordingSink);
  ULONG hereConnection = 0, thereConnection = 0;
  ASSERT_EQ(sms_->Advise(0x7C, here, &hereConnection), S_OK);
  ASSERT_EQ(secondStore->Advise(0x7C, there, &thereConnection), S_OK);
  auto message = NewMessage(*inbox_, u"Hi");
  ASSERT_EQ(message->SubmitMessage(), S_OK);
  const std::vector<ULONG> expected = {fnevObjectCreated, fnevObjectModified, fnevObjectMoved};
  EXPECT_EQ(Events(here->WaitFor(3)), expected);
  EXPECT_EQ(Events(there->WaitFor(3)), expected);
  // Each session's sink is given its own session's identifiers.
  EXPECT_EQ(here->WaitFor(3)[2][0].entryId, EntryIdOf(*message));
  // The second session's identifier for the same message differs in its bytes.
  EXPECT_NE(there->WaitFor(3)[2][0].entryId, EntryIdOf(*message));
  EXPECT_EQ(sms_->Unadvise(hereConnection), S_OK);
  EXPECT_EQ(secondStore->Unadvise(thereConnection), S_OK);
}

}  // namespace

namespace {

TEST_F(SynchronousAdviseTest, ADeliveredMessageArrivesWholeInOneCreation) {
  boost::intrusive_ptr<RecordingSink> sink(new RecordingSink);
  ULONG connection = 0;
  ASSERT_EQ(sms_->Advise(0x7C, sink, &connection), S_OK);
  const auto stores = mapi::ReadMessageStores().value();
  mapi::ArrivingMessage arriving;
  // Properties, one MAPI_TO recipient and a body stream are delivered together.
  arriving.props = {{PR_SUBJECT, std::u16string(u"Hello")}, {PR_MESSAGE_CLASS, std::u16string(u"IPM.SMStext")}};
  arriving.recipients = {{{PR_RECIPIENT_TYPE, LONG{MAPI_TO}}, {PR_DISPLAY_NAME, std::u16string(u"Me")}}};
  arriving.streams[PR_BODY] = {'h', 'i'};
  const auto number = mapi::DeliverMessage(stores[0].row, mapi::Folder::Inbox, arriving);
  ASSERT_TRUE(number);
  const auto calls = sink->WaitFor(0);
  // The whole message arrives in one creation, with no modification events for its parts.
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(Events(calls), std::vector<ULONG>{fnevObjectCreated});
  boost::intrusive_ptr<IMessage> message;
  ASSERT_EQ(sms_->OpenMessage(calls[0][0].entryId, &message), S_OK);
  // The notified entry ID carries the number that DeliverMessage returned.
  EXPECT_EQ(mapi::ReadEntryId(calls[0][0].entryId)->message, *number);
  boost::intrusive_ptr<IMAPITable> recipients;
  EXPECT_EQ(message->GetRecipientTable(&recipients), S_OK);
  boost::intrusive_ptr<IStream> body;
  EXPECT_EQ(message->OpenProperty(PR_BODY, &body), S_OK);
  EXPECT_EQ(sms_->Unadvise(connection), S_OK);
}

struct RefusedCase {
  const char* label;
  int64_t store;  // 0: the SMS store
  ULONG tag;
};

class RefusedDeliveryTest : public SynchronousAdviseTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedDeliveryTest, NothingIsStoredOrTold) {
  boost::intrusive_ptr<RecordingSink> sink(new RecordingSink);
  ULONG connection = 0;
  ASSERT_EQ(sms_->Advise(0x7C, sink, &connection), S_OK);
  // A parameter of 0 is resolved to the first row that ReadMessageStores lists.
  const int64_t store = GetParam().store != 0 ? GetParam().store : mapi::ReadMessageStores().value()[0].row;
  mapi::ArrivingMessage arriving;
  arriving.props = {{GetParam().tag, std::u16string(u"x")}};
  // Store 999 is unknown, and PR_DISPLAY_NAME cannot be written on arrival; either refusal must
  // store nothing.
  EXPECT_FALSE(mapi::DeliverMessage(store, mapi::Folder::Inbox, arriving));
  // The sentinel's creation and subject are all there is.
  NewMessage(*inbox_, u"Sentinel");
  EXPECT_EQ(Events(sink->WaitFor(0)), (std::vector<ULONG>{fnevObjectCreated, fnevObjectModified}));
  EXPECT_EQ(sms_->Unadvise(connection), S_OK);
}

// Test names come from each case's label.
INSTANTIATE_TEST_SUITE_P(Deliveries, RefusedDeliveryTest,
                         ::testing::Values(RefusedCase{"NoSuchStore", 999, PR_SUBJECT},
                                           RefusedCase{"UnwritableProperty", 0, PR_DISPLAY_NAME}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
