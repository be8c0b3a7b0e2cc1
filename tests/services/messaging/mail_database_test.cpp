/*
 * Checks the mail database for one named store against the fixture's message store, whose helpers
 * deliver, read back and bind messages by number. The constructor logs into MAPI and finds the
 * store by name without regard to case. A name of no store, or a deleted store, answers every
 * operation without touching any store. The cases cover what Select reads and when, which folders
 * Select and Delete take, how a text message is sent, the unread count, identifier comparison, a
 * failing logon, store deletion and synchronising.
 */
#include "services/messaging/mail_database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/base/exception.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/last_error.h"
#include "platform/mapi/message_stores.h"
#include "platform/mapi/message_writes.h"
#include "platform/mapi/row_table.h"
#include "tests/services/messaging/fake_message_store.h"
#include "tests/services/messaging/mail_store_fixture.h"
#include "tests/support/process.h"
#include "tests/support/read_only_view.h"

namespace {

using Velora::database::DatabaseOperationResult;
using Velora::database::MailDatabase;
using Velora::database::MailMessage;
using Velora::database::MailWhereCondition;
using Velora::database::MessageID;
using Velora::database::Operator;
using velora::testing::AtMinute;
using velora::testing::FromSender;
using velora::testing::MailStoreTest;
using velora::testing::ToReceiver;
using velora::testing::WithSubject;

using MailDatabaseTest = MailStoreTest;

// Each operation's result is widened to int64_t so that counts, flags and result codes compare
// through one field.
struct NoStoreCase {
  const char* operation;
  std::function<int64_t(MailDatabase&)> run;
  int64_t expected;
};

TEST_F(MailDatabaseTest, ANameOfNoStoreAnswersEveryOperationEmpty) {
  const int64_t inInbox = Deliver(u"SMS", mapi::Folder::Inbox);
  MailMessage message;
  message.Bind(velora::testing::MessageSeven(), nullptr);
  // Insert and Delete answer Unknown but Update answers InvalidOperation; counts, sending,
  // comparison and the signature property all give zero or false.
  const NoStoreCase cases[] = {
      {"Select", [](MailDatabase& db) { return int64_t{db.Select(nullptr, nullptr)->GetCount()}; }, 0},
      {"Insert", [&](MailDatabase& db) { return int64_t{db.Insert(&message)}; }, DatabaseOperationResult::Unknown},
      {"Delete", [&](MailDatabase& db) { return int64_t{db.Delete(&message)}; }, DatabaseOperationResult::Unknown},
      {"Update",
       [&](MailDatabase& db) { return int64_t{db.Update(&message)}; },
       DatabaseOperationResult::InvalidOperation},
      {"GetUnreadMessageCount", [](MailDatabase& db) { return int64_t{db.GetUnreadMessageCount()}; }, 0},
      {"SendSMSMessage", [](MailDatabase& db) { return int64_t{db.SendSMSMessage(u"me", u"+4930", u"x")}; }, 0},
      {"CompareIDs", [&](MailDatabase& db) { return int64_t{db.CompareIDs(message.GetID(), message.GetID())}; }, 0},
      {"GetUseSignatureReplyForwardProperty",
       [](MailDatabase& db) { return int64_t{db.GetUseSignatureReplyForwardProperty()}; },
       0},
  };
  // Each case gets a fresh database for a name no store has, and one whose store it deletes first.
  // Work is added back at the end so the next case can delete it again.
  for (const NoStoreCase& c : cases) {
    MailDatabase nobody(u"Nobody", nullptr);
    EXPECT_EQ(c.run(nobody), c.expected) << c.operation;
    // The same after the store itself went.
    MailDatabase deleted(u"Work", nullptr);
    deleted.DeleteStore();
    EXPECT_EQ(c.run(deleted), c.expected) << c.operation << " after DeleteStore";
    ASSERT_EQ(mapi::AddMessageStore(u"Work"), mapi::StoreChange::kDone);
  }
  EXPECT_EQ(Stored(inInbox).id, inInbox) << "no store's operations touch the others";
}

TEST_F(MailDatabaseTest, TheStoreIsFoundByItsNameInAnyCase) {
  const int64_t first = Deliver(u"Work", mapi::Folder::Inbox);
  for (const char16_t* name : {u"Work", u"WORK", u"work"}) {
    // A fresh database per spelling, so no lookup rides on an earlier one.
    MailDatabase database(name, nullptr);
    const auto result = database.Select(nullptr, nullptr);
    EXPECT_EQ(Numbers(*result), std::vector<int64_t>{first});
  }
}

// openedAs is the name given to the database; addressType and status are what the sent copy must
// carry when sent is true.
struct SendCase {
  const char16_t* openedAs;
  bool insert;  // else SendSMSMessage
  bool sent;
  const char16_t* addressType;
  uint32_t status;
};

class SmsNameTest : public MailDatabaseTest, public ::testing::WithParamInterface<SendCase> {};

// Which store sends text messages is decided once without regard to case
// (SendSMSMessage) and once as written (Insert's address type and status).
TEST_P(SmsNameTest, TheAddressTypeAndStatusFollowTheNameAsWritten) {
  const SendCase c = GetParam();
  // The draft in SMS's Drafts holds the recipient and text that Insert sends; SendSMSMessage is
  // given the same values directly.
  const int64_t draft = Deliver(u"SMS", mapi::Folder::Drafts, ToReceiver(u"+4930222", "See you"));
  MailDatabase database(c.openedAs, nullptr);
  bool sent = false;
  if (c.insert) {
    const auto message = BoundMessage(u"SMS", draft);
    sent = database.Insert(message.get()) == DatabaseOperationResult::Success;
  } else {
    sent = database.SendSMSMessage(u"+4930111", u"+4930222", u"See you");
  }
  EXPECT_EQ(sent, c.sent);
  if (!c.sent) return;
  // The sent copy is the next message number after the draft, the last one delivered: a draft
  // numbered 5 gives a sent message numbered 6.
  const int64_t made = draft + 1;
  const auto stored = Stored(made);
  EXPECT_EQ(stored.folder, mapi::Folder::SentItems) << "submitted";
  auto db = mapi::OpenMessages();
  const auto recipients = mapi::ReadRecipients(*db, made);
  // One recipient: the draft's, or the one passed to SendSMSMessage.
  ASSERT_EQ(recipients.size(), 1u);
  EXPECT_EQ(recipients[0].address, u"+4930222");
  EXPECT_EQ(recipients[0].addressType, c.addressType);
  // Only the two bits the mask keeps are compared.
  EXPECT_EQ(stored.status & 0x00060000u, c.status);
  EXPECT_EQ(stored.subject.value_or(u""), u"See you");
}

// Insert takes the name as written: "SMS" gives the SMS address type, while "sms" gives Mail and
// the other status bit. SendSMSMessage sends as SMS under either spelling.
INSTANTIATE_TEST_SUITE_P(Names, SmsNameTest,
                         ::testing::Values(SendCase{u"SMS", true, true, u"SMS", 0x00040000},
                                           SendCase{u"sms", true, true, u"Mail", 0x00020000},
                                           SendCase{u"SMS", false, true, u"SMS", 0x00040000},
                                           SendCase{u"sms", false, true, u"SMS", 0x00040000}));

TEST_F(MailDatabaseTest, AFolderIsReadTenRowsAtATime) {
  for (int i = 0; i < 25; ++i) Deliver(u"SMS", mapi::Folder::Inbox, AtMinute(i));
  std::vector<ULONG> asked;
  // The hook's lambda holds a reference to asked, so it is removed below before asked goes out of
  // scope.
  mapi::ObserveRowRequests([&](ULONG count) { asked.push_back(count); });
  MailDatabase database(u"SMS", nullptr);
  asked.clear();  // the stores table is not a contents table
  const auto result = database.Select(nullptr, nullptr);
  mapi::ObserveRowRequests(nullptr);
  // 25 rows in pages of 10 ask for 10, then 10, then the 5 left.
  EXPECT_EQ(asked, (std::vector<ULONG>{10, 10, 5}));
  EXPECT_EQ(result->GetCount(), 25u);
}

// What another writer does to a selected message before its first use.
struct LaterChangeCase {
  const char* label;
  // change gets the device root for the other process and the message's number.
  std::function<void(const std::filesystem::path& root, int64_t number)> change;
  const char16_t* subject;  // what the message then shows; null: nothing, it is gone
};

class LaterChangeTest : public MailDatabaseTest, public ::testing::WithParamInterface<LaterChangeCase> {};

// A selected row gives its message only an identifier: the message's values
// are read when first used, as the store holds them then, never as the
// folder read saw them.
TEST_P(LaterChangeTest, ASelectedMessageShowsTheStoreAsItIsAtItsFirstUse) {
  // The message is delivered with subject Before, which the Unchanged case expects to see.
  const int64_t number = Deliver(u"SMS", mapi::Folder::Inbox, WithSubject(u"Before"));
  MailDatabase database(u"SMS", nullptr);
  // A condition on the delivery time: the subject is not among the values
  // the folder read takes.
  MailWhereCondition since;
  since.SetCondition(u"DeliveryTime", Operator::GTE, boost::gregorian::date(2024, 3, 10));
  const auto result = database.Select(&since, nullptr);
  // Nothing of the message is read before the change: GetItem reads it.
  ASSERT_EQ(result->GetCount(), 1u);
  // The change runs between Select and the first GetItem, so what GetItem reads is the store after
  // the change.
  GetParam().change(device_.path(), number);
  MailMessage* message = result->GetItem(0);
  EXPECT_EQ(velora::testing::NumberOf(message->GetID()), number);
  if (GetParam().subject != nullptr) {
    EXPECT_TRUE(message->FetchDataFromStore(false));
    EXPECT_EQ(message->GetSubject(), GetParam().subject);
    // The sender was never changed, so it reads as delivered.
    EXPECT_EQ(message->GetSender(), u"Ann");
  } else {
    // A deleted or moved message cannot be read, and the message's text fields stay empty.
    EXPECT_FALSE(message->FetchDataFromStore(false));
    EXPECT_EQ(message->GetSubject().length(), 0);
    EXPECT_EQ(message->GetSender().length(), 0);
  }
}

// Runs the device tool as its own process over the same root. A non-zero exit fails with the
// tool's error output, and the ASSERT returns from this helper only.
void RunDeviceTool(const std::filesystem::path& root, std::vector<std::string> words) {
  const auto run = velora::testing::RunProgram(velora::testing::DeviceToolCommand(root, std::move(words)));
  ASSERT_EQ(run.exitCode, 0) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, LaterChangeTest,
    ::testing::Values(LaterChangeCase{"Unchanged", [](const std::filesystem::path&, int64_t) {}, u"Before"},
                      LaterChangeCase{"SubjectChangedOverAnotherConnection",
                                      [](const std::filesystem::path&, int64_t number) {
                                        // A thread has a connection to messages.db of its
                                        // own, as another process has.
                                        std::thread writer([number] {
                                          // The EXPECT inside the thread still counts for the
                                          // test, and the join below makes the write complete
                                          // before GetItem runs.
                                          EXPECT_TRUE(mapi::WriteMessages(
                                              [&](ce::sqlite::Connection& db, std::vector<mapi::Change>&) {
                                                const SPropValue subject[] = {{PR_SUBJECT, std::u16string(u"After")}};
                                                return mapi::WriteProps(db, number, subject);
                                              }));
                                        });
                                        writer.join();
                                      },
                                      u"After"},
                      LaterChangeCase{"DeletedByAnotherProcess",
                                      [](const std::filesystem::path& root, int64_t number) {
                                        RunDeviceTool(root, {"message", "delete", std::to_string(number)});
                                      },
                                      nullptr},
                      LaterChangeCase{
                          "MovedByAnotherProcess",
                          [](const std::filesystem::path& root, int64_t number) {
                            // Moving to Deleted Items counts as gone for this message, as deleting
                            // does.
                            RunDeviceTool(root, {"message", "move", std::to_string(number), "Deleted Items"});
                          },
                          nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

struct FolderCase {
  // condition says whether the where clause is passed at all; without it, includeSentItems is
  // never seen.
  const char* name;
  bool condition;
  bool includeSentItems;
  std::vector<int> expected;  // indices into the delivered messages
};

class SelectedFoldersTest : public MailDatabaseTest, public ::testing::WithParamInterface<FolderCase> {};

// Messages 0 and 2 in Sent Items, 1 and 3 in the Inbox, 4 in Drafts, 5 in
// Deleted Items; ordered by delivery time within each folder.
TEST_P(SelectedFoldersTest, TheInboxComesFirstAndSentItemsOnlyWhenAsked) {
  const mapi::Folder folders[] = {mapi::Folder::SentItems,
                                  mapi::Folder::Inbox,
                                  mapi::Folder::SentItems,
                                  mapi::Folder::Inbox,
                                  mapi::Folder::Drafts,
                                  mapi::Folder::DeletedItems};
  std::vector<int64_t> numbers;
  // Message i is delivered at minute i, so within a folder delivery order is index order.
  for (int i = 0; i < 6; ++i) numbers.push_back(Deliver(u"SMS", folders[i], AtMinute(i)));
  MailWhereCondition where;
  where.SetCondition(u"Subject", Operator::Equals, u"Hi");
  where.m_includeSentItems = GetParam().includeSentItems;
  Velora::database::MailSortBy sortBy;
  sortBy.SORTBY(u"DeliveryTime", Velora::database::SortDirection::Ascending);
  MailDatabase database(u"SMS", nullptr);
  // Without a condition only the Inbox is read. With a condition and includeSentItems set, Sent
  // Items follow the Inbox, giving 1, 3, 0, 2. Drafts and Deleted Items are never listed.
  const auto result = database.Select(GetParam().condition ? &where : nullptr, &sortBy);
  std::vector<int64_t> expected;
  for (const int index : GetParam().expected) expected.push_back(numbers[index]);
  EXPECT_EQ(Numbers(*result), expected);
}

INSTANTIATE_TEST_SUITE_P(Folders, SelectedFoldersTest,
                         ::testing::Values(FolderCase{"NoCondition", false, false, {1, 3}},
                                           FolderCase{"InboxOnly", true, false, {1, 3}},
                                           FolderCase{"WithSentItems", true, true, {1, 3, 0, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DeleteCase {
  // result is what Delete must answer for a message in that folder.
  const char* name;
  mapi::Folder folder;
  DatabaseOperationResult::Value result;
};

class DeleteTest : public MailDatabaseTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteTest, TheInboxThenSentItemsAreTriedAndNoOtherFolder) {
  const int64_t number = Deliver(u"SMS", GetParam().folder);
  // A second message in the same folder must survive, so Delete removes only the message it is
  // given.
  const int64_t bystander = Deliver(u"SMS", GetParam().folder);
  MailDatabase database(u"SMS", nullptr);
  const auto message = BoundMessage(u"SMS", number);
  EXPECT_EQ(database.Delete(message.get()), GetParam().result);
  const bool gone = GetParam().result == DatabaseOperationResult::Success;
  // Stored answers id 0 for a message no longer held.
  EXPECT_EQ(Stored(number).id, gone ? 0 : number);
  EXPECT_EQ(Stored(bystander).id, bystander);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, DeleteTest,
    ::testing::Values(DeleteCase{"Inbox", mapi::Folder::Inbox, DatabaseOperationResult::Success},
                      DeleteCase{"SentItems", mapi::Folder::SentItems, DatabaseOperationResult::Success},
                      DeleteCase{"Drafts", mapi::Folder::Drafts, DatabaseOperationResult::DoesNotExist},
                      DeleteCase{"DeletedItems", mapi::Folder::DeletedItems, DatabaseOperationResult::DoesNotExist}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MailDatabaseTest, AMessageOfAnotherStoreIsNotDeleted) {
  const int64_t number = Deliver(u"Work", mapi::Folder::Inbox);
  MailDatabase database(u"SMS", nullptr);
  EXPECT_EQ(database.Delete(BoundMessage(u"Work", number).get()), DatabaseOperationResult::DoesNotExist);
  EXPECT_EQ(Stored(number).id, number);
}

TEST_F(MailDatabaseTest, UnreadCountsTheInboxAlone) {
  const int64_t first = Deliver(u"SMS", mapi::Folder::Inbox);
  Deliver(u"SMS", mapi::Folder::Inbox);
  Deliver(u"SMS", mapi::Folder::SentItems);
  Deliver(u"Work", mapi::Folder::Inbox);
  MailDatabase database(u"SMS", nullptr);
  // The two SMS Inbox messages count; the Sent Items message and the Work store's message do not.
  EXPECT_EQ(database.GetUnreadMessageCount(), 2u);
  const auto read = BoundMessage(u"SMS", first);
  // The message is read from the store before it is marked read.
  ASSERT_TRUE(read->FetchDataFromStore(false));
  read->SetUnread(false);
  EXPECT_EQ(database.GetUnreadMessageCount(), 1u);
}

TEST_F(MailDatabaseTest, IdentifiersAreComparedByWhatTheyName) {
  const int64_t first = Deliver(u"SMS", mapi::Folder::Inbox);
  const int64_t second = Deliver(u"SMS", mapi::Folder::Inbox);
  MailDatabase database(u"SMS", nullptr);
  const auto result = database.Select(nullptr, nullptr);
  // Another session's bytes for the same message.
  const auto other = BoundMessage(u"SMS", first);
  // The bytes differ, which shows the comparison below cannot be a plain byte match.
  ASSERT_NE(std::vector<uint8_t>(other->GetID().GetData(), other->GetID().GetData() + other->GetID().GetSize()),
            std::vector<uint8_t>(result->GetItem(0)->GetID().GetData(),
                                 result->GetItem(0)->GetID().GetData() + result->GetItem(0)->GetID().GetSize()));
  EXPECT_TRUE(database.CompareIDs(result->GetItem(0)->GetID(), other->GetID()));
  EXPECT_FALSE(database.CompareIDs(result->GetItem(0)->GetID(), BoundMessage(u"SMS", second)->GetID()));
  // An empty identifier matches no message.
  EXPECT_FALSE(database.CompareIDs(result->GetItem(0)->GetID(), MessageID()));
}

TEST_F(MailDatabaseTest, AFailedLogonThrowsWithItsPlaceAndOwesNoUninitialize) {
  mapi::SetLogonFailure(MAPI_E_LOGON_FAILED);
  try {
    // A constructor that throws runs no destructor, so the constructor itself must give back the
    // initialisation it took, as the check below shows.
    MailDatabase database(u"SMS", nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const Velora::Exception& e) {
    EXPECT_EQ(e.GetFunction(), u"Velora::database::MailDatabase::MailDatabase");
    EXPECT_EQ(e.GetLine(), 57);
    // The message is the failing code written in hexadecimal.
    EXPECT_EQ(e.GetMessage(), u"0x80040111");
  }
  mapi::SetLogonFailure(S_OK);
  std::unique_ptr<MapiSession> session;
  EXPECT_EQ(MAPILogonEx(session), MAPI_E_NOT_INITIALIZED) << "the initialisation was given back";
}

TEST_F(MailDatabaseTest, DeleteStoreRemovesTheStoreAndItsMessages) {
  const int64_t number = Deliver(u"Work", mapi::Folder::Inbox);
  {
    // The database lives only in this block, so its destructor has run before the checks.
    MailDatabase database(u"Work", nullptr);
    database.DeleteStore();
    // The second DeleteStore finds no store and must do no harm.
    database.DeleteStore();
  }
  const auto stores = mapi::ReadMessageStores().value();
  ASSERT_EQ(stores.size(), 1u);
  EXPECT_EQ(stores[0].displayName, u"SMS");
  EXPECT_EQ(Stored(number).id, 0);
  std::unique_ptr<MapiSession> session;
  EXPECT_EQ(MAPILogonEx(session), MAPI_E_NOT_INITIALIZED) << "DeleteStore and the destructor uninitialise once";
}

// A store that cannot be removed stays, with why as the last error for the
// caller to say; one removed leaves no error behind.
TEST_F(MailDatabaseTest, DeleteStoreLeavesWhyTheStoreStays) {
  const int64_t number = Deliver(u"Work", mapi::Folder::Inbox);
  {
    // A read-only view of the device root makes removing the store fail with a write-protect
    // error.
    const velora::testing::ReadOnlyView view(device_.path());
    if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
    ce::SetDeviceRoot(view.path());
    MailDatabase database(u"Work", nullptr);
    // The error is cleared first so that the value read after DeleteStore is its own.
    SetLastError(ERROR_SUCCESS);
    database.DeleteStore();
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_PROTECT));
    // The root is set back inside the block, before the view is taken down at its end.
    ce::SetDeviceRoot(device_.path());
  }
  EXPECT_EQ(Stored(number).id, number);
  // A stale error is planted so that the next check shows a successful DeleteStore sets success.
  SetLastError(ERROR_WRITE_PROTECT);
  MailDatabase(u"Work", nullptr).DeleteStore();
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(Stored(number).id, 0);
}

class DeleteStoreTest : public MailDatabaseTest, public ::testing::WithParamInterface<const char16_t*> {};

// Deleting a store is open to every name, the text messages' store
// included: the name finds its store as the constructor found it.
TEST_P(DeleteStoreTest, TheStoreTheNameOpenedGoesWithItsMessages) {
  // "work" opens Work, while "SMS" and "sms" both open SMS; the other store is the one kept.
  const std::u16string opened = std::u16string(GetParam()) == u"work" ? u"Work" : u"SMS";
  const std::u16string kept = opened == u"SMS" ? u"Work" : u"SMS";
  const int64_t gone = Deliver(opened, mapi::Folder::Inbox);
  const int64_t stays = Deliver(kept, mapi::Folder::Inbox);
  MailDatabase(GetParam(), nullptr).DeleteStore();
  const auto stores = mapi::ReadMessageStores().value();
  ASSERT_EQ(stores.size(), 1u);
  EXPECT_EQ(stores[0].displayName, kept);
  EXPECT_EQ(Stored(gone).id, 0);
  // The other store and its message are untouched.
  EXPECT_EQ(Stored(stays).id, stays);
}

INSTANTIATE_TEST_SUITE_P(Names, DeleteStoreTest, ::testing::Values(u"SMS", u"sms", u"work"));

TEST_F(MailDatabaseTest, SynchronisingStartsWhetherOrNotTheStoreWasFound) {
  // Each database is made and synchronised in turn, so the journal holds one line per name, in
  // order and as given.
  for (const char16_t* name : {u"Work", u"Nobody"}) MailDatabase(name, nullptr).Synchronize();
  // A missing journal turns into a one-line list that cannot match.
  EXPECT_EQ(ce::ReadJournalLines().value_or(std::vector<std::string>{"?"}),
            (std::vector<std::string>{"sync Work", "sync Nobody"}));
}

}  // namespace
