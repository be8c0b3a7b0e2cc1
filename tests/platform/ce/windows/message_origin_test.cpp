// A window procedure tells a message another process sent or posted it from
// one of its own process, and a number another process sent is never taken
// for an address of this one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ce/windows/message_origin.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProgramPath;

constexpr UINT kPeerPrints = WM_USER + 1;
constexpr UINT kOrigin = WM_USER + 7;
constexpr UINT kOriginAroundOwnSend = WM_USER + 8;
constexpr UINT kOwnPostOfOrigin = WM_USER + 9;
// What a hostile peer puts where an address would be.
constexpr LPARAM kNotAnAddress = 12345;

class MessageOriginTest : public velora::testing::DeviceTest {
 protected:
  void SetUp() override {
    peer_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{ProgramPath("test-window-peer"), device_.path().string(), "VeloraOrigin", "Start"});
    ASSERT_TRUE(peer_->WaitForOutput("ready")) << peer_->Wait().err;
    window_ = FindWindowW(u"VeloraOrigin", nullptr);
    ASSERT_NE(window_, nullptr);
  }

  // Closes the peer after everything posted before; its exit code and output.
  velora::testing::ProcessResult Close() {
    PostMessageW(window_, WM_CLOSE, 0, 0);
    return peer_->Wait();
  }

  std::unique_ptr<ChildProcess> peer_;
  HWND window_ = nullptr;
};

TEST_F(MessageOriginTest, OutsideAWindowProcedureNoMessageIsAnotherProcesss) {
  EXPECT_FALSE(ce::InMessageFromOtherProcess());
}

TEST_F(MessageOriginTest, APeersSendAndPostAreToldFromTheWindowsOwnProcesss) {
  EXPECT_EQ(SendMessageW(window_, kOrigin, 0, 0), 2);
  // The peer's own send inside it is its own; the outer message stays this one's.
  EXPECT_EQ(SendMessageW(window_, kOriginAroundOwnSend, 0, 0), 12);
  ASSERT_TRUE(PostMessageW(window_, kOrigin, 0, 0));
  // Queued behind the post above: sent messages are handled first.
  EXPECT_TRUE(SendMessageW(window_, kOwnPostOfOrigin, 0, 0));
  const auto result = Close();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.out.find("origin other\norigin own\norigin other\norigin own\nclosed\n"), std::string::npos)
      << result.out;
}

struct AddressCase {
  const char* label;
  UINT message;
  bool post;
};

class MessageOriginAddressTest : public MessageOriginTest, public ::testing::WithParamInterface<AddressCase> {};

// WM_CREATE's lParam is a record CreateWindowExW makes; WM_TIMER's names the
// timer procedure DispatchMessageW calls. Followed, the peer's number ends
// this process.
TEST_P(MessageOriginAddressTest, IsAnsweredAsTheDefaultProcedureWouldAndTheWindowGoesOn) {
  const AddressCase& c = GetParam();
  if (c.post) {
    ASSERT_TRUE(PostMessageW(window_, c.message, 1, kNotAnAddress));
  } else {
    EXPECT_EQ(SendMessageW(window_, c.message, 1, kNotAnAddress), 0);
  }
  ASSERT_TRUE(PostMessageW(window_, kPeerPrints, 5, 6));
  const auto result = Close();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("posted 5 6\nclosed\n"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("create"), std::string::npos) << "the peer's WM_CREATE reached the procedure";
}

INSTANTIATE_TEST_SUITE_P(Messages, MessageOriginAddressTest,
                         ::testing::Values(AddressCase{"CreateSent", WM_CREATE, false},
                                           AddressCase{"CreatePosted", WM_CREATE, true},
                                           AddressCase{"TimerSent", WM_TIMER, false},
                                           AddressCase{"TimerPosted", WM_TIMER, true}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
