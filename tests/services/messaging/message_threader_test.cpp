/*
 * Tests MessageThreader, a live list of the SMS exchanged with one address, on top of
 * MailStoreTest's hand-pumped dispatcher and fixed clock. Send writes messages straight into the
 * first message store. Open builds the conversation, pumps the fetch delay so every stored message
 * is placed, and only then attaches a CollectionRecorder, so Events holds just later changes. The
 * cases cover ordering, where arrivals land, address and contact matching, deletion, reset,
 * entries held after removal, and teardown order.
 */
#include "services/messaging/message_threader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/mapi/message_stores.h"
#include "platform/mapi/message_writes.h"
#include "services/contacts/poom_database.h"
#include "tests/services/messaging/mail_store_fixture.h"

namespace {

namespace contacts = Velora::services::contacts;
using Velora::database::IThreadedMessage;
using Velora::database::MessageThreader;
using velora::testing::CollectionRecorder;
using velora::testing::MinuteTime;
using velora::testing::NumberOf;

constexpr char16_t kAnn[] = u"+15550001";

// One SMS as the tests need it: who sent it, to whom, in which folder,
// when (none: the message carries no delivery time) and of which class.
struct Sms {
  // Each setter returns *this, so a message is described in one chain such as
  // Sms().From(u"me").To(kAnn).At(2).
  Sms& From(std::u16string sender) { return Set(&Sms::from, std::move(sender)); }
  Sms& To(std::u16string receiver) { return Set(&Sms::to, std::move(receiver)); }
  Sms& In(mapi::Folder place) { return Set(&Sms::folder, place); }
  Sms& At(std::optional<int> when) { return Set(&Sms::minute, when); }
  Sms& Class(std::u16string name) { return Set(&Sms::messageClass, std::move(name)); }

  std::u16string from = kAnn;
  std::u16string to;
  mapi::Folder folder = mapi::Folder::Inbox;
  // A minute of nullopt means Send stores no delivery time at all.
  std::optional<int> minute = 0;
  std::u16string messageClass = u"IPM.SMStext";

 private:
  template <class V>
  Sms& Set(V Sms::*field, V value) {
    this->*field = std::move(value);
    return *this;
  }
};

class ConversationTest : public velora::testing::MailStoreTest {
 protected:
  // The recorder goes first because it holds a reference to the conversation. The contacts
  // singleton is then destroyed so no contact carries into the next test.
  void TearDown() override {
    recorder_.reset();
    conversation_.reset();
    contacts::PoomDatabase::DestroyInstance();
    MailStoreTest::TearDown();
  }

  int64_t Send(const Sms& sms) {
    mapi::ArrivingMessage arriving;
    // The from string is both sender name and address, and the subject "text" is what HeldEntry...
    // expects back as the message body.
    arriving.props = {{PR_MESSAGE_CLASS, sms.messageClass},
                      {PR_SENDER_NAME, sms.from},
                      {PR_SENDER_EMAIL_ADDRESS, sms.from},
                      {PR_SUBJECT, std::u16string(u"text")}};
    if (sms.minute) arriving.props.push_back({PR_MESSAGE_DELIVERY_TIME, MinuteTime(*sms.minute)});
    // A To recipient of type SMS is added only when a receiver is given; received messages carry
    // none.
    if (!sms.to.empty()) {
      arriving.recipients = {{{PR_RECIPIENT_TYPE, LONG{MAPI_TO}},
                              {PR_DISPLAY_NAME, sms.to},
                              {PR_EMAIL_ADDRESS, sms.to},
                              {PR_ADDRTYPE, std::u16string(u"SMS")}}};
    }
    // Writes into the first store ReadMessageStores lists. value() throws if the read failed, and
    // a failed delivery fails the test and returns 0.
    const auto number = mapi::DeliverMessage(mapi::ReadMessageStores().value()[0].row, sms.folder, arriving);
    EXPECT_TRUE(number.has_value());
    return number.value_or(0);
  }

  // A contact owning `number`, filed under `fileAs` (none: not set).
  static void AddContact(const std::u16string& number, std::optional<std::u16string> fileAs) {
    boost::intrusive_ptr<contacts::PoomContact> contact(new contacts::PoomContact(nullptr));
    std::vector<contacts::ContactProperty> values;
    // batch below stores pointers into `values`, so every property is added before the loop and
    // the vector never grows after pointers are taken.
    values.emplace_back(contacts::MobileTelephoneNumber).SetString(number.c_str());
    if (fileAs) values.emplace_back(contacts::FileAs).SetString(fileAs->c_str());
    contacts::ContactPropertyCollection batch;
    for (auto& value : values) batch.AddProperty(&value);
    contact->SetProps(&batch);
    ASSERT_EQ(contacts::PoomDatabase::Instance()->Insert(contact.get()),
              Velora::database::DatabaseOperationResult::Success);
  }

  // The conversation once the store has placed every message it had to
  // read first; its events from then on are recorded.
  MessageThreader& Open(const std::u16string& address = kAnn) {
    // PassFetchDelay runs the half-second timer work, so the initial query has placed every stored
    // message before anything is recorded.
    conversation_.reset(new MessageThreader(u"name", Velora::string(address.c_str()), nullptr));
    PassFetchDelay();
    // Attached only now, so the adds of the initial load never appear in Events.
    recorder_.emplace(*conversation_);
    return *conversation_;
  }

  std::vector<int64_t> Listed() {
    std::vector<int64_t> numbers;
    for (uint32_t i = 0; i < conversation_->GetCount(); ++i) {
      numbers.push_back(NumberOf(*conversation_->GetItem(i)->GetMessageID()));
    }
    return numbers;
  }
  std::vector<std::string>& Events() { return recorder_->events; }

  // Held in an optional so TearDown and the tests can destroy the recorder before the conversation
  // it refers to.
  boost::intrusive_ptr<MessageThreader> conversation_;
  std::optional<CollectionRecorder> recorder_;
};

struct OrderCase {
  const char* name;
  std::vector<std::optional<int>> minutes;  // delivered in this order, numbered 1, 2, ...
  // E.g. newest_first delivers minutes {1, 3, 2}; newest first is minute 3 (position 1), 2
  // (position 2), 1 (position 0), giving {1, 2, 0}. Undated messages sort after every dated one.
  std::vector<int> expected;                // positions in delivery order, newest first
};

class ConversationOrderTest : public ConversationTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(ConversationOrderTest, ListsNewestFirstAndUndatedLast) {
  std::vector<int64_t> numbers;
  for (const auto& minute : GetParam().minutes) numbers.push_back(Send(Sms().At(minute)));
  Open();
  std::vector<int64_t> expected;
  for (int index : GetParam().expected) expected.push_back(numbers[static_cast<size_t>(index)]);
  EXPECT_EQ(Listed(), expected);
}

INSTANTIATE_TEST_SUITE_P(Orders, ConversationOrderTest,
                         ::testing::Values(OrderCase{"newest_first", {1, 3, 2}, {1, 2, 0}},
                                           OrderCase{"undated_after_dated", {std::nullopt, 1, 2}, {2, 1, 0}},
                                           OrderCase{"undated_among_dated", {2, std::nullopt, 4}, {2, 0, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ArrivalCase {
  const char* name;
  std::vector<std::optional<int>> listed;
  std::optional<int> arriving;
  std::string event;
};

class ConversationArrivalTest : public ConversationTest, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(ConversationArrivalTest, ReportsThePositionTheNewMessageTook) {
  for (const auto& minute : GetParam().listed) Send(Sms().At(minute));
  Open();
  Send(Sms().At(GetParam().arriving));
  PassFetchDelay();
  // tie_goes_after: with two entries at minute 2, a third at minute 2 lands at index 2, after
  // them. between: the list [3, 1] takes minute 2 at index 1. An undated arrival lands at the end.
  EXPECT_EQ(Events(), std::vector<std::string>{GetParam().event});
}

INSTANTIATE_TEST_SUITE_P(Arrivals, ConversationArrivalTest,
                         ::testing::Values(ArrivalCase{"newest", {1, 2}, 3, "added 0 1"},
                                           ArrivalCase{"tie_goes_after", {2, 2}, 2, "added 2 1"},
                                           ArrivalCase{"between", {1, 3}, 2, "added 1 1"},
                                           ArrivalCase{"undated", {1, std::nullopt}, std::nullopt, "added 2 1"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AddressCase {
  const char* name;
  // The outer optional says whether a contact owns Ann's number, the inner one whether it has a
  // file-as name.
  std::optional<std::optional<std::u16string>> contact;  // none: no contact; inner none: no file-as
  std::vector<bool> expected;  // received from Ann, sent to Ann, sent to "Ann Lee", received by nobody
};

class ConversationAddressTest : public ConversationTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(ConversationAddressTest, MatchesTheAddressAndTheContactsFileAsName) {
  if (GetParam().contact) AddContact(kAnn, *GetParam().contact);
  const int64_t received = Send(Sms().At(1));
  const int64_t sentToNumber = Send(Sms().From(u"me").To(kAnn).In(mapi::Folder::SentItems).At(2));
  const int64_t sentToName = Send(Sms().From(u"me").To(u"Ann Lee").In(mapi::Folder::SentItems).At(3));
  const int64_t foreign = Send(Sms().From(u"+15559999").At(4));
  Open();
  const std::vector<int64_t> all = {received, sentToNumber, sentToName, foreign};
  std::vector<int64_t> expected;
  // Messages were delivered at minutes 1 to 4, so newest first is reverse delivery order; the loop
  // walks the flags from last to first.
  for (size_t i = all.size(); i-- > 0;) {
    if (GetParam().expected[i]) expected.push_back(all[i]);
  }
  EXPECT_EQ(Listed(), expected);
}

// Only a non-empty file-as name pulls in the message sent to that name; an empty name behaves as
// none, and the foreign sender's message never appears.
INSTANTIATE_TEST_SUITE_P(
    Addresses, ConversationAddressTest,
    ::testing::Values(
        AddressCase{"no_contact", std::nullopt, {true, true, false, false}},
        AddressCase{"contact_filed", std::optional<std::u16string>(u"Ann Lee"), {true, true, true, false}},
        AddressCase{"contact_without_file_as", std::optional<std::u16string>(), {true, true, false, false}},
        AddressCase{"contact_empty_file_as", std::optional<std::u16string>(u""), {true, true, false, false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConversationTest, DeletingOneMessageRemovesItsEntryOnceAtItsPosition) {
  Send(Sms().At(3));
  const int64_t middle = Send(Sms().At(2));
  const int64_t oldest = Send(Sms().At(1));
  MessageThreader& conversation = Open();
  // The list is [minute 3, minute 2, minute 1], so index 1 is the middle message and its removal
  // is reported once, at 1.
  conversation.Delete(conversation.GetItem(1));
  PassFetchDelay();
  EXPECT_EQ(Events(), std::vector<std::string>{"removed 1 1"});
  EXPECT_EQ(Listed().back(), oldest);
  EXPECT_NE(Listed().front(), middle);
}

TEST_F(ConversationTest, ResetStartsOverWithOneAddedPerMessage) {
  Send(Sms().At(1));
  Send(Sms().At(2));
  MessageThreader& conversation = Open();
  auto* first = conversation.GetQuery();
  // Firing the current query's reset makes the conversation start over with a new query, reporting
  // "reset" and then one add per message.
  first->CollectionReset.Fire();
  PassFetchDelay();
  EXPECT_THAT(Events(),
              ::testing::ElementsAre("reset", ::testing::StartsWith("added "), ::testing::StartsWith("added ")));
  EXPECT_EQ(conversation.GetCount(), 2u);
  EXPECT_NE(conversation.GetQuery(), nullptr);
  // The replaced query no longer reaches the conversation.
  Events().clear();
  Send(Sms().At(3));
  PassFetchDelay();
  EXPECT_EQ(Events(), std::vector<std::string>{"added 0 1"});
}

TEST_F(ConversationTest, EntryReadsTheMessageKindLiveWhileACopyStaysPlainSms) {
  Send(Sms().At(1).Class(u"IPM.Appointment"));
  MessageThreader& conversation = Open();
  ASSERT_EQ(conversation.GetCount(), 1u);
  IThreadedMessage* entry = conversation.GetItem(0);
  // The entry reads the message kind live from the store, so an appointment class reads as
  // "Other".
  EXPECT_EQ(entry->GetMessageType(), u"Other");
  IThreadedMessage copy = *entry;
  // A copy by value reports plain "SMS" with an empty identifier, so deleting through it leaves
  // the conversation untouched.
  EXPECT_EQ(copy.GetMessageType(), u"SMS");
  EXPECT_EQ(copy.GetMessageID()->GetSize(), 0u);
  copy.Delete(conversation);
  PassFetchDelay();
  EXPECT_EQ(conversation.GetCount(), 1u);
}

TEST_F(ConversationTest, DeleteThreadOnAnEmptyConversationDoesNothing) {
  Send(Sms().From(u"+15559999").At(1));
  MessageThreader& conversation = Open();
  // Only the foreign sender's message exists, so the conversation is empty; DeleteThread reports
  // nothing and message 1 stays in the Inbox.
  conversation.DeleteThread();
  PassFetchDelay();
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(Stored(1).folder, mapi::Folder::Inbox);
}

TEST_F(ConversationTest, DeleteThreadRemovesEveryEntry) {
  Send(Sms().At(1));
  Send(Sms().From(u"me").To(kAnn).In(mapi::Folder::SentItems).At(2));
  MessageThreader& conversation = Open();
  conversation.DeleteThread();
  PassFetchDelay();
  EXPECT_EQ(conversation.GetCount(), 0u);
  // One removal event per entry: the received and the sent message.
  EXPECT_EQ(Events().size(), 2u);
}

TEST_F(ConversationTest, HeldEntryOfAMessageMovedToDeletedItemsAnswersFromItsSnapshot) {
  const int64_t number = Send(Sms().At(1));
  MessageThreader& conversation = Open();
  // GetShared keeps the entry alive after the conversation drops it and after the conversation
  // itself is destroyed below.
  boost::intrusive_ptr<IThreadedMessage> held = conversation.GetShared(0);
  ASSERT_TRUE(mapi::MoveMessage(number, mapi::Folder::DeletedItems));
  PassFetchDelay();
  EXPECT_EQ(Events(), std::vector<std::string>{"removed 0 1"});
  EXPECT_EQ(conversation.GetCount(), 0u);
  // Sender, body and type come from the entry's own snapshot, while its identifier is empty once
  // the message is gone.
  EXPECT_EQ(held->GetSender(), u"+15550001");
  EXPECT_EQ(held->GetMessageBody(), u"text");
  EXPECT_EQ(held->GetMessageID()->GetSize(), 0u);
  recorder_.reset();
  conversation_.reset();
  EXPECT_EQ(held->GetMessageType(), u"SMS");
}

TEST_F(ConversationTest, DeletionToldAfterTheConversationIsGoneRunsNothing) {
  Send(Sms().At(1));
  MessageThreader& conversation = Open();
  // The deletion is only queued here; destroying the conversation before pumping must leave
  // nothing for the dispatcher to run.
  conversation.Delete(conversation.GetItem(0));
  recorder_.reset();
  conversation_.reset();
  PassFetchDelay();
  EXPECT_EQ(dispatcher_.QueuedCount(), 0u);
}

}  // namespace
