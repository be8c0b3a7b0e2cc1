// The cell-broadcast receiver that launch opens: only with the permanent
// "EnableBroadcastMsg" 1, and then a broadcast of any process on the device
// becomes the application's message, announced once on the UI thread.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "application/app/application.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/registry/registry.h"
#include "platform/ril/ril.h"
#include "tests/support/application/shell_fixture.h"
#include "tests/support/test_deadline.h"

namespace {

using velora::testing::ShellTest;

bool JournalHas(const std::string& line) {
  const auto lines = ce::ReadJournalLines();
  return lines && std::find(lines->begin(), lines->end(), line) != lines->end();
}

struct ReceiverCase {
  const char* what;
  std::optional<DWORD> enabled;  // none: absent
  bool opens;
};

const ReceiverCase kCases[] = {
    {"absent", std::nullopt, false},
    {"one", 1, true},
    {"two", 2, false},
};

class BroadcastReceiverTest : public ShellTest, public ::testing::WithParamInterface<ReceiverCase> {
 protected:
  void SetUp() override {
    if (GetParam().enabled) {
      ASSERT_EQ(
          RegistrySetDWORD(HKEY_CURRENT_USER, u"Software\\Zeq\\Velora", u"EnableBroadcastMsg", *GetParam().enabled),
          S_OK);
    }
    Start();
  }

  // Runs the dispatcher's work on this thread, the shell's UI thread, until
  // `count` messages have been announced; false after the test deadline.
  bool WaitForAnnouncements(size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + velora::testing::TestDeadline();
    while (announced_.size() < count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (App().GetDispatcher().QueuedCount() > 0) {
        App().GetDispatcher().ProcessOne();
      } else {
        std::this_thread::yield();
      }
    }
    return true;
  }

  // The application's event handler.
 public:
  void OnAnnounced() {
    announced_.push_back(std::u16string(App().GetBroadcastMessage().view()));
    threads_.push_back(std::this_thread::get_id());
  }

 protected:
  std::vector<std::u16string> announced_;
  std::vector<std::thread::id> threads_;
};

TEST_P(BroadcastReceiverTest, OpensTheRadioOnlyWhenEnabled) {
  EXPECT_EQ(JournalHas("radio open"), GetParam().opens);
  if (!GetParam().opens) return;
  App().OnBroadcastMessageChanged.Connect(static_cast<BroadcastReceiverTest*>(this),
                                          &BroadcastReceiverTest::OnAnnounced);
  ASSERT_EQ(RIL_SendBroadcast(u"  hi  "), S_OK);
  // A second broadcast is the sentinel: once it is announced, the first has
  // been announced as often as it ever will be.
  ASSERT_EQ(RIL_SendBroadcast(u"later"), S_OK);
  ASSERT_TRUE(WaitForAnnouncements(2));
  EXPECT_EQ(announced_, (std::vector<std::u16string>{u"hi", u"later"}));
  EXPECT_EQ(App().GetBroadcastMessageLength(), 5);
  EXPECT_EQ(threads_.front(), std::this_thread::get_id());
}

INSTANTIATE_TEST_SUITE_P(EnableBroadcastMsg, BroadcastReceiverTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
