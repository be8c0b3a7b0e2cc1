// A live result on a UI thread of its own while another process delivers
// messages: the notifier thread only hands notifications over, so the UI
// thread may connect, disconnect and select meanwhile without a race, and
// every delivered message is listed once.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/mapi/message_stores.h"
#include "services/messaging/mail_database.h"
#include "tests/services/messaging/mail_store_fixture.h"
#include "tests/support/message_pump.h"
#include "tests/support/process.h"

namespace {

using Velora::database::MailDatabase;
using velora::testing::CollectionRecorder;

constexpr int kDeliveries = 8;

class LiveThreadsTest : public velora::testing::UiDispatcherTest {
 protected:
  void SetUp() override {
    UiDispatcherTest::SetUp();
    ASSERT_EQ(mapi::AddMessageStore(u"SMS"), mapi::StoreChange::kDone);
  }
  velora::testing::TempDeviceRoot device_;
};

TEST_F(LiveThreadsTest, DeliveriesOfAnotherProcessAllJoinWhileListenersComeAndGo) {
  MailDatabase database(u"SMS", nullptr);
  const auto result = database.Select(nullptr, nullptr);
  CollectionRecorder kept(*result);
  std::atomic<int> delivered{0};
  std::thread radio([&] {
    for (int i = 0; i < kDeliveries; ++i) {
      const auto sms = velora::testing::RunProgram(velora::testing::DeviceToolCommand(
          device_.path(), {"sms", "deliver", "+49301" + std::to_string(i), "Text " + std::to_string(i)}));
      if (sms.exitCode == 0) ++delivered;
    }
  });
  int rounds = 0;
  const bool joined = velora::testing::PumpUntil([&] {
    // Listeners and whole results come and go on the UI thread while
    // the notifications arrive.
    const auto passing = database.Select(nullptr, nullptr);
    CollectionRecorder brief(*result);
    ++rounds;
    return delivered.load() == kDeliveries && result->GetCount() == kDeliveries;
  });
  radio.join();
  ASSERT_TRUE(joined) << result->GetCount() << " of " << delivered.load() << " after " << rounds << " rounds";
  std::set<int64_t> listed;
  for (uint32_t i = 0; i < result->GetCount(); ++i)
    listed.insert(velora::testing::NumberOf(result->GetItem(i)->GetID()));
  EXPECT_EQ(listed.size(), static_cast<size_t>(kDeliveries)) << "each once";
  EXPECT_EQ(kept.events.size(), static_cast<size_t>(kDeliveries));
  for (const std::string& event : kept.events) EXPECT_EQ(event.rfind("added ", 0), 0u) << event;
}

}  // namespace
