#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "application/shell/main_loop.h"
#include "application/shell/shell_state.h"
#include "application/window/window_messages.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/kernel/msg_queue.h"
#include "platform/ce/kernel/power.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/windows/windows.h"
#include "platform/nuvex/asset.h"
#include "platform/nuvex/scene_dump.h"
#include "platform/nuvex/scene_publisher.h"
#include "services/launcher/icon_loader.h"
#include "tests/support/application/shell_fixture.h"
#include "tests/support/test_deadline.h"

namespace {

using Velora::CheckPower;
using Velora::GetShellState;
using velora::testing::ShellTest;
namespace Messages = Velora::WindowMessages;

class MainLoopTest : public ShellTest {
 protected:
  void SetUp() override {
    Start();
    AddProbe();
    // The movie wants many frames: how many a burst draws shows who stopped it.
    RunLua("nuvex.RequestFrames(5)");
  }

  uint64_t Frames() { return Movie().GetFrameCount(); }

  void Request(WPARAM flags) { PostMessageW(window_, Messages::kRenderRequest, flags, 0); }

  void Show() {
    App().SetWindowVisibility(true);
    DrainMessages();
  }
};

TEST_F(MainLoopTest, APlainRequestWhileHiddenRendersNothing) {
  const uint64_t before = Frames();
  Request(0);
  EXPECT_EQ(RunLoopOnce(), 0);
  EXPECT_EQ(Frames(), before);
}

TEST_F(MainLoopTest, ARequestForOneFrameWhileHiddenRendersExactlyOne) {
  const uint64_t before = Frames();
  Request(Messages::kRenderForceOneFrame);
  RunLoopOnce();
  EXPECT_EQ(Frames(), before + 1);
}

TEST_F(MainLoopTest, ABurstRequestWhileHiddenRendersAsMuchAsAVisibleWindowDoes) {
  const uint64_t start = Frames();
  Request(Messages::kRenderForceBurst);
  RunLoopOnce();
  const uint64_t hiddenBurst = Frames() - start;
  EXPECT_GT(hiddenBurst, 1u);

  RunLua("nuvex.RequestFrames(5)");
  Show();
  const uint64_t visibleStart = Frames();
  Request(0);
  RunLoopOnce();
  EXPECT_EQ(Frames() - visibleStart, hiddenBurst);
}

TEST_F(MainLoopTest, LaterRequestsOfABurstAddTheirBits) {
  const uint64_t start = Frames();
  Request(Messages::kRenderForceOneFrame);
  Request(Messages::kRenderForceBurst);
  RunLoopOnce();
  const uint64_t combined = Frames() - start;
  RunLua("nuvex.RequestFrames(5)");
  const uint64_t again = Frames();
  Request(Messages::kRenderForceBurst);
  RunLoopOnce();
  EXPECT_EQ(combined, Frames() - again);
  EXPECT_GT(combined, 1u);
}

TEST_F(MainLoopTest, PenMovementGoesToTheEngineWithAFrameEach) {
  Show();
  PostMessageW(window_, Messages::kRenderRequest, 0, 0);
  PostMessageW(window_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(-3), 20));
  RunLoopOnce();
  EXPECT_THAT(Events(), ::testing::HasSubstr("mouse 512 -3 20;"));
}

// The launcher's icon loader is made with the first frame of a loop, whatever
// brings that frame, and only once; a request that draws nothing makes none.
TEST_F(MainLoopTest, TheFirstFrameMakesTheIconLoaderOnce) {
  using Zeq::Services::Launcher::IconLoader;
  struct Case {
    const char* name;
    bool visible;
    WPARAM flags;
    bool penMovement;
    bool made;
  };
  const Case cases[] = {
      {"a plain request while hidden", false, 0, false, false},
      {"an empty queue", false, Messages::kRenderForceOneFrame, false, true},
      {"a pen movement", true, 0, true, true},
  };
  for (const Case& c : cases) {
    IconLoader::Shutdown();
    ce::DebugOutputCapture debug(true);
    App().SetWindowVisibility(c.visible);
    DrainMessages();
    for (int run = 0; run < 2; ++run) {
      Request(c.flags);
      if (c.penMovement) PostMessageW(window_, WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
      RunLoopOnce();
    }
    EXPECT_EQ(IconLoader::TryInstance() != nullptr, c.made) << c.name;
    const std::u16string text = debug.Text();
    const size_t first = text.find(u"Preload Icons. count = 0\n");
    EXPECT_EQ(first != std::u16string::npos, c.made) << c.name;
    if (first != std::u16string::npos) {
      EXPECT_EQ(text.find(u"Preload Icons.", first + 1), std::u16string::npos) << c.name;
    }
  }
}

LRESULT CALLBACK_COUNT = 0;
LRESULT OtherWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEMOVE) ++CALLBACK_COUNT;
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(MainLoopTest, PenMovementForAnotherWindowIsDispatchedWithoutAFrame) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = OtherWindowProcedure;
  windowClass.lpszClassName = u"Other";
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  const HWND other = CreateWindowExW(0, u"Other", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  CALLBACK_COUNT = 0;
  RunLua("nuvex.RequestFrames(0)");
  Request(Messages::kRenderForceOneFrame);
  PostMessageW(other, WM_MOUSEMOVE, 0, MAKELPARAM(1, 2));
  const uint64_t before = Frames();
  RunLoopOnce();
  EXPECT_EQ(CALLBACK_COUNT, 1);
  EXPECT_THAT(Events(), ::testing::Not(::testing::HasSubstr("mouse")));
  EXPECT_EQ(Frames(), before + 1);
  DestroyWindow(other);
  UnregisterClassW(u"Other", nullptr);
}

TEST_F(MainLoopTest, AQuitInsideABurstEndsTheLoopWithItsCode) {
  Request(Messages::kRenderForceBurst);
  EXPECT_EQ(RunLoopOnce(9), 9);
}

TEST_F(MainLoopTest, WhileClosingRenderRequestsDrawNothing) {
  GetShellState().m_closing = 1;
  const uint64_t before = Frames();
  Request(Messages::kRenderForceOneFrame | Messages::kRenderForceBurst);
  RunLoopOnce();
  EXPECT_EQ(Frames(), before);
}

TEST_F(MainLoopTest, AWindowThatComesForwardRendersAFrame) {
  const uint64_t before = Frames();
  SetForegroundWindow(window_);
  RunLoopOnce();
  EXPECT_GT(Frames(), before);
  EXPECT_TRUE(App().GetVisibility());
}

// A hidden window's burst ends on a frame it skips; the scene it drew last is
// published however soon after the previous publication it came, so that
// `velora-device scene` does not lag until something else draws.
TEST_F(MainLoopTest, ThePublishedSceneFollowsTheLastFrameOfAHiddenBurst) {
  ce::FakeClock clock(5000);
  for (int burst = 1; burst <= 2; ++burst) {
    Request(Messages::kRenderForceOneFrame);
    RunLoopOnce();
    EXPECT_EQ(nuvex::ReadPublishedScene(), nuvex::DumpScene(Movie())) << "burst " << burst;
  }
}

// The hidden window draws a change that a message makes to the scene, so
// that the published scene follows it.
class MainLoopSceneTest : public MainLoopTest {
 protected:
  void SetUp() override {
    MainLoopTest::SetUp();
    // As start-up connects it: callbacks reach the UI thread as window messages.
    const HWND window = window_;
    wakeUp_ =
        App().GetDispatcher().ConnectWakeUp([window] { PostMessageW(window, Messages::kDispatcherWakeUp, 0, 0); });
  }
  void TearDown() override { App().GetDispatcher().DisconnectWakeUp(wakeUp_); }

  // A dispatcher callback, as a worker's result comes in, that adds a group
  // to the scene.
  void PostChange() {
    App().GetDispatcher().PostHere(
        kOwner, [this] { Movie().GetRoot().Adopt(std::make_unique<nuvex::Group>(u"Added", Movie())); });
  }

  // Runs `arrival` while the next frame is being drawn: what it posts is
  // queued behind that frame, as a key pressed meanwhile is.
  void DuringNextFrame(std::function<void()> arrival) {
    nuvex::Event<>& update = Movie().GetRoot().OnUpdate();
    frameHook_ = update.Connect([this, &update, arrival = std::move(arrival)] {
      update.Disconnect(frameHook_);
      arrival();
    });
  }

  static constexpr int32_t kOwner = 7;
  int wakeUp_ = 0;
  nuvex::ConnectionId frameHook_ = 0;
};

// However the loop came to handle the message (idle, inside a burst, with
// pen movement after it), its change is drawn and none is left waiting: a
// change left undrawn made every later message take a frame for asked
// already, and the shell stopped drawing for good.
TEST_F(MainLoopSceneTest, AChangeAMessageMakesIsDrawnWhileHiddenAndSoIsTheNext) {
  struct Case {
    const char* name;
    bool earlierChangesDrawn;
    std::function<void()> arrange;
    uint64_t frames;
  };
  const Case cases[] = {
      {"an idle message", true, [this] { PostChange(); }, 1},
      {"idle messages queued together are drawn in one frame",
       true,
       [this] {
         for (int i = 0; i < 3; ++i) PostChange();
       },
       1},
      {"an idle message while an earlier change waits undrawn", false, [this] { PostChange(); }, 1},
      {"an idle message whose request a burst takes in",
       true,
       [this] {
         PostChange();
         Request(Messages::kRenderForceOneFrame);
       },
       1},
      {"a message that comes while a burst draws its forced frame",
       true,
       [this] {
         Request(Messages::kRenderForceOneFrame);
         DuringNextFrame([this] { PostChange(); });
       },
       2},
      {"pen movement after a message inside a burst",
       true,
       [this] {
         Request(Messages::kRenderForceOneFrame);
         DuringNextFrame([this] {
           PostChange();
           PostMessageW(window_, WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
         });
       },
       2},
  };
  for (const Case& c : cases) {
    if (c.earlierChangesDrawn) {
      Request(Messages::kRenderForceOneFrame);
      RunLoopOnce();
    } else {
      Movie().GetRoot().Adopt(std::make_unique<nuvex::Group>(u"Undrawn", Movie()));
    }
    ASSERT_EQ(Movie().IsSceneChanged(), !c.earlierChangesDrawn) << c.name;
    const uint64_t before = Frames();
    c.arrange();
    RunLoopOnce();
    EXPECT_EQ(Frames() - before, c.frames) << c.name;
    EXPECT_FALSE(Movie().IsSceneChanged()) << c.name;

    const uint64_t next = Frames();
    PostChange();
    RunLoopOnce();
    EXPECT_EQ(Frames() - next, 1u) << c.name << ": the next change";
  }
}

class MainLoopPowerTest : public MainLoopTest {
 protected:
  void SetUp() override {
    MainLoopTest::SetUp();
    MSGQUEUEOPTIONS options{sizeof(MSGQUEUEOPTIONS), 0, 0, 16, TRUE};
    queue_ = CreateMsgQueue(nullptr, &options);
    ASSERT_NE(queue_, nullptr);
    notifications_ = RequestPowerNotifications(queue_, POWER_NOTIFY_ALL);
    GetShellState().m_powerQueue = queue_;
  }
  void TearDown() override {
    StopPowerNotifications(notifications_);
    CloseMsgQueue(queue_);
  }

  // Waits until the platform has queued a notification.
  static void AwaitNotification(HANDLE queue) {
    auto msgQueue = ce::FindMsgQueue(queue);
    velora::testing::PollUntil([&] { return msgQueue->QueuedCount() > 0; });
  }

  HANDLE queue_ = nullptr;
  HANDLE notifications_ = nullptr;
};

TEST_F(MainLoopPowerTest, NothingQueuedMeansNothingToDo) {
  EXPECT_FALSE(CheckPower());
  EXPECT_FALSE(log_->Contains("power: ReadMsgQueue failing with unexpected reason"));
}

TEST_F(MainLoopPowerTest, ABrokenQueueIsLoggedAndIgnored) {
  GetShellState().m_powerQueue = nullptr;
  EXPECT_FALSE(CheckPower());
  EXPECT_TRUE(log_->Contains("power: ReadMsgQueue failing with unexpected reason"));
}

TEST_F(MainLoopPowerTest, AnotherNotificationWhileTheBacklightIsOnChangesNothing) {
  const POWER_BROADCAST status{PBT_POWERSTATUSCHANGE, 0, 0, {0}};
  ASSERT_TRUE(ce::FindMsgQueue(queue_)->Write(&status, sizeof status));
  EXPECT_FALSE(CheckPower());
  EXPECT_TRUE(log_->Contains("power: XYZZY"));
}

TEST_F(MainLoopPowerTest, ADarkBacklightSuspendsTheThreadUntilItIsOnAgain) {
  ASSERT_EQ(SetDevicePower(ce::kBacklightDevice, POWER_NAME, D3), ERROR_SUCCESS);
  AwaitNotification(queue_);
  std::atomic<bool> suspended{false};
  std::thread backlight([&] {
    while (!log_->Mentions("] Backlight is off -- suspending render loop.")) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    suspended = true;
    // Another dark state wakes the check, which goes back to waiting.
    SetDevicePower(ce::kBacklightDevice, POWER_NAME, D4);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    SetDevicePower(ce::kBacklightDevice, POWER_NAME, D0);
  });
  EXPECT_TRUE(CheckPower());
  backlight.join();
  EXPECT_TRUE(suspended);
  EXPECT_TRUE(log_->Mentions("] Backlight is back on -- resuming render loop."));
}

}  // namespace
