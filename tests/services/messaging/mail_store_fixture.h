// A fresh device with the stores "SMS" and "Work", whose notifications reach
// this process's sinks before the writing call returns, a dispatcher the
// test pumps by hand and a clock that moves only when the test advances it:
// what a mail store and its live results do is then fully in the test's
// hands. Messages are named by their number in messages.db.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ce/time/clock.h"
#include "platform/mapi/entry_ids.h"
#include "platform/mapi/messages_db.h"
#include "services/common/database/query_result.h"
#include "services/messaging/mail_message.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"

namespace velora::testing {

// 2024-03-10 12:00 UTC and a minute later each step: message i of a test is
// younger than message i - 1.
FILETIME MinuteTime(int minute);

struct TestMessage {
  std::u16string sender = u"Ann";
  std::u16string subject = u"Hi";
  int minute = 0;
  std::u16string receiver;  // a To recipient's name and address when given
  std::string body;         // a plain body stream when given
};

TestMessage AtMinute(int minute);
TestMessage FromSender(std::u16string sender);
TestMessage WithSubject(std::u16string subject);
TestMessage ToReceiver(std::u16string receiver, std::string body);

// Stores the message at once in the store's folder, told as created; its
// number in messages.db.
int64_t DeliverMessage(const std::u16string& store, mapi::Folder folder, const TestMessage& message);

// The number of the message an identifier names; 0 for none.
int64_t NumberOf(const Velora::database::MessageID& id);

// What a collection reported, one line per event: "added 0 1",
// "removed 2 1", "replaced 1 1".
class CollectionRecorder {
 public:
  explicit CollectionRecorder(Velora::ICollectionNotify& collection);
  ~CollectionRecorder();
  CollectionRecorder(const CollectionRecorder&) = delete;
  CollectionRecorder& operator=(const CollectionRecorder&) = delete;

  std::vector<std::string> events;

 private:
  void Added(uint32_t index, uint32_t count);
  void Removed(uint32_t index, uint32_t count);
  void Replaced(uint32_t index, uint32_t count);
  void Moved(uint32_t from, uint32_t to, uint32_t count);
  void Reset();

  Velora::ICollectionNotify& collection_;
};

class MailStoreTest : public UiDispatcherTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Stored at once in the store's folder, told as created.
  int64_t Deliver(const std::u16string& store, mapi::Folder folder, const TestMessage& message = {});
  // The stored message as a message object of its own store's, unfetched.
  std::shared_ptr<Velora::database::MailMessage> BoundMessage(const std::u16string& store, int64_t number);
  // A stored message as messages.db holds it now.
  mapi::StoredMessage Stored(int64_t number);
  // The numbers of a result's messages, in order.
  static std::vector<int64_t> Numbers(Velora::database::IQueryResult<Velora::database::MailMessage>& result);
  // Runs what waits for the half-second timer and everything it posts.
  void PassFetchDelay();

  TempDeviceRoot device_;
  ce::FakeClock clock_{0, MinuteTime(0)};
};

}  // namespace velora::testing
