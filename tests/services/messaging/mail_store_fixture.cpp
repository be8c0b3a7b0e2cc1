/*
 * Backs the messaging tests with real MAPI stores. SetUp creates an SMS and a Work store and turns
 * on synchronous notifications. DeliverMessage turns a TestMessage into an arriving message in a
 * chosen folder and returns its number, and NumberOf maps a message identifier back to that
 * number. CollectionRecorder turns collection signals into strings such as "added 2 1" for tests
 * to compare. PassFetchDelay moves the fixture clock between two pumps so queued work can run.
 */
#include "tests/services/messaging/mail_store_fixture.h"

#include "platform/mapi/change_delivery.h"
#include "platform/mapi/mapi.h"
#include "platform/mapi/message_stores.h"
#include "platform/mapi/message_writes.h"

namespace velora::testing {
namespace {

constexpr FILETIME kMarch10Noon = 133545600000000000;
constexpr FILETIME kMinute = 600000000;

// Linear search by display name. An unknown name gives row 0, which DeliverMessage passes on
// unchanged.
int64_t StoreRow(const std::u16string& name) {
  const auto rows = mapi::ReadMessageStores().value();
  for (const auto& row : rows) {
    if (row.displayName == name) return row.row;
  }
  return 0;
}

}  // namespace

// Minute 3 is kMarch10Noon plus three kMinute steps; a negative minute falls before the base.
FILETIME MinuteTime(int minute) { return kMarch10Noon + kMinute * static_cast<FILETIME>(minute); }

// Each builder starts from a default TestMessage and sets only its own fields, so two builders'
// traits cannot be combined in one message.
TestMessage AtMinute(int minute) {
  TestMessage message;
  message.minute = minute;
  return message;
}

TestMessage FromSender(std::u16string sender) {
  TestMessage message;
  message.sender = std::move(sender);
  return message;
}

TestMessage WithSubject(std::u16string subject) {
  TestMessage message;
  message.subject = std::move(subject);
  return message;
}

TestMessage ToReceiver(std::u16string receiver, std::string body) {
  TestMessage message;
  message.receiver = std::move(receiver);
  message.body = std::move(body);
  return message;
}

int64_t DeliverMessage(const std::u16string& store, mapi::Folder folder, const TestMessage& message) {
  mapi::ArrivingMessage arriving;
  // The class follows the store name: SMS gets "IPM.SMStext" and any other store "IPM.Note". The
  // sender address is the sender name with "@example" appended.
  arriving.props = {{PR_MESSAGE_CLASS, std::u16string(store == u"SMS" ? u"IPM.SMStext" : u"IPM.Note")},
                    {PR_SENDER_NAME, message.sender},
                    {PR_SENDER_EMAIL_ADDRESS, message.sender + u"@example"},
                    {PR_SUBJECT, message.subject},
                    {PR_MESSAGE_DELIVERY_TIME, MinuteTime(message.minute)}};
  // An empty receiver adds no recipient row at all; otherwise the message gets exactly one MAPI_TO
  // row.
  if (!message.receiver.empty()) {
    arriving.recipients = {{{PR_RECIPIENT_TYPE, LONG{MAPI_TO}},
                            {PR_DISPLAY_NAME, message.receiver},
                            {PR_EMAIL_ADDRESS, message.receiver},
                            {PR_ADDRTYPE, std::u16string(u"SMS")}}};
  }
  // Body bytes go into the PR_BODY stream only when non-empty.
  if (!message.body.empty()) arriving.streams[PR_BODY] = {message.body.begin(), message.body.end()};
  const auto number = mapi::DeliverMessage(StoreRow(store), folder, arriving);
  // A failed delivery marks the test failed but returns 0 so the caller can go on.
  EXPECT_TRUE(number.has_value());
  return number.value_or(0);
}

int64_t NumberOf(const Velora::database::MessageID& id) {
  const auto target = mapi::ReadEntryId(std::span<const uint8_t>(id.GetData(), id.GetSize()));
  // An identifier that does not parse yields 0.
  return target ? target->message : 0;
}

// Holds a reference, so the collection must outlive the recorder. The destructor disconnects the
// same five handlers.
CollectionRecorder::CollectionRecorder(Velora::ICollectionNotify& collection) : collection_(collection) {
  collection_.ItemsAdded.Connect(this, &CollectionRecorder::Added);
  collection_.ItemsRemoved.Connect(this, &CollectionRecorder::Removed);
  collection_.ItemsReplaced.Connect(this, &CollectionRecorder::Replaced);
  collection_.ItemsMoved.Connect(this, &CollectionRecorder::Moved);
  collection_.CollectionReset.Connect(this, &CollectionRecorder::Reset);
}

CollectionRecorder::~CollectionRecorder() {
  collection_.ItemsAdded.Disconnect(this, &CollectionRecorder::Added);
  collection_.ItemsRemoved.Disconnect(this, &CollectionRecorder::Removed);
  collection_.ItemsReplaced.Disconnect(this, &CollectionRecorder::Replaced);
  collection_.ItemsMoved.Disconnect(this, &CollectionRecorder::Moved);
  collection_.CollectionReset.Disconnect(this, &CollectionRecorder::Reset);
}

void CollectionRecorder::Added(uint32_t index, uint32_t count) {
  events.push_back("added " + std::to_string(index) + " " + std::to_string(count));
}
void CollectionRecorder::Removed(uint32_t index, uint32_t count) {
  events.push_back("removed " + std::to_string(index) + " " + std::to_string(count));
}
void CollectionRecorder::Replaced(uint32_t index, uint32_t count) {
  events.push_back("replaced " + std::to_string(index) + " " + std::to_string(count));
}
void CollectionRecorder::Moved(uint32_t from, uint32_t to, uint32_t count) {
  events.push_back("moved " + std::to_string(from) + " " + std::to_string(to) + " " + std::to_string(count));
}
void CollectionRecorder::Reset() { events.push_back("reset"); }

void MailStoreTest::SetUp() {
  UiDispatcherTest::SetUp();
  // Runs after the base SetUp, and TearDown undoes the setting before the base TearDown, so the
  // order mirrors itself.
  mapi::SetSynchronousNotifications(true);
  ASSERT_EQ(mapi::AddMessageStore(u"SMS"), mapi::StoreChange::kDone);
  ASSERT_EQ(mapi::AddMessageStore(u"Work", u"me@work.example"), mapi::StoreChange::kDone);
}

void MailStoreTest::TearDown() {
  mapi::SetSynchronousNotifications(false);
  UiDispatcherTest::TearDown();
}

int64_t MailStoreTest::Deliver(const std::u16string& store, mapi::Folder folder, const TestMessage& message) {
  return DeliverMessage(store, folder, message);
}

// The entry identifier uses the folder stored for the number, so the message binds to where it
// currently is. An unknown number gives a default StoredMessage and so its default folder.
std::shared_ptr<Velora::database::MailMessage> MailStoreTest::BoundMessage(const std::u16string& store,
                                                                           int64_t number) {
  MapiSession session;
  boost::intrusive_ptr<IMsgStore> opened;
  EXPECT_EQ(OpenMsgStoreNamed(session, store, &opened), S_OK);
  const EntryId id = mapi::MakeEntryId(
      mapi::NewSessionPrefix(), {mapi::EntryTarget::Kind::Message, StoreRow(store), Stored(number).folder, number});
  auto message = std::make_shared<Velora::database::MailMessage>();
  message->Bind(Velora::database::MessageIDOf(id), opened);
  return message;
}

mapi::StoredMessage MailStoreTest::Stored(int64_t number) {
  auto db = mapi::OpenMessages();
  return mapi::ReadMessage(*db, number).value_or(mapi::StoredMessage{});
}

std::vector<int64_t> MailStoreTest::Numbers(Velora::database::IQueryResult<Velora::database::MailMessage>& result) {
  std::vector<int64_t> numbers;
  // Numbers come in index order, with 0 for any item whose identifier does not parse.
  for (uint32_t i = 0; i < result.GetCount(); ++i) numbers.push_back(NumberOf(result.GetItem(i)->GetID()));
  return numbers;
}

// The first pump runs what is waiting now, such as queuing created messages. The advance of 500
// then passes the fetch delay the arrival tests rely on, and the second pump runs the work that
// became due.
void MailStoreTest::PassFetchDelay() {
  PumpWaiting();
  clock_.Advance(500);
  PumpWaiting();
}

}  // namespace velora::testing
