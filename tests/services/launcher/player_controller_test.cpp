// The now-playing controller against a mailbox on a fresh device root: the
// texts of its readers, its own command counter, a missing mailbox, and
// starting the audio manager with the clock faked, so that no test waits.
#include "services/launcher/player_controller.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/base/exit_handlers.h"
#include "foundation/events/event_handler.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/windows/windows.h"
#include "services/media/audio_manager_mailbox.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"
#include "tests/support/process.h"
#include "tests/support/process_status.h"

namespace {

namespace melvane = Velora::Services::Melvane;
using Zeq::Services::Launcher::PlayerController;

class PlayerControllerTest : public velora::testing::UiDispatcherTest {
 protected:
  // Each test builds a controller of its own, on its own device root.
  void TearDown() override {
    PlayerController::End();
    UiDispatcherTest::TearDown();
  }

  static void Publish(const char16_t* name, DWORD value) {
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, name, value), S_OK);
  }
  static DWORD Word() { return melvane::ReadMailboxDword(melvane::kCommand); }
  static std::u16string Text(PlayerController::TimeValue& value) { return std::u16string(value.GetValue().view()); }

  velora::testing::TempDeviceRoot device_;
  ce::DebugOutputCapture debug_{true};
};

struct TimeCase {
  std::optional<DWORD> duration;
  std::optional<DWORD> position;
  std::u16string remaining;
  std::u16string length;
};

TEST_F(PlayerControllerTest, TheTimesAreTextsOfTheMailboxNow) {
  const TimeCase cases[] = {{185, 60, u"-2:05", u"3:05"},
                            {60, 185, u"-0:00", u"1:00"},
                            {600, 0, u"-10:00", u"10:00"},
                            {7, 7, u"-0:00", u"0:07"},
                            {std::nullopt, 5, u"-0:00", u"0:00"},
                            {75, std::nullopt, u"-1:15", u"1:15"}};
  PlayerController& controller = PlayerController::Instance();
  for (const auto& [duration, position, remaining, length] : cases) {
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, melvane::kMailboxKey);
    if (duration) Publish(melvane::kDuration, *duration);
    if (position) Publish(melvane::kPosition, *position);
    EXPECT_EQ(Text(controller.GetRemainTime()), remaining) << duration.value_or(0) << " " << position.value_or(0);
    EXPECT_EQ(Text(controller.GetDuration()), length) << duration.value_or(0);
  }
}

TEST_F(PlayerControllerTest, TheWatchedValuesReadTheMailboxAsPublished) {
  Publish(melvane::kStatus, melvane::kRawPlaying);
  Publish(melvane::kNowPlayingIndex, 3);
  ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, melvane::kTitle, u"Song"), S_OK);
  PlayerController& controller = PlayerController::Instance();
  EXPECT_EQ(controller.GetStatus().GetValue(), 4u);
  EXPECT_EQ(controller.GetPlayingIndex().GetValue(), 3u);
  EXPECT_EQ(controller.GetTitle().GetValue().view(), u"Song");
  EXPECT_EQ(controller.GetArtistName().GetValue().view(), u"");
}

TEST_F(PlayerControllerTest, NextAndPreviousAreTheBitsOfAvailable) {
  PlayerController& controller = PlayerController::Instance();
  EXPECT_FALSE(controller.IsNextSong());
  EXPECT_FALSE(controller.IsPrevSong());
  for (const DWORD available : {0u, 1u, 2u, 3u, 0xFCu}) {
    Publish(melvane::kAvailable, available);
    EXPECT_EQ(controller.IsNextSong(), (available & 1) != 0) << available;
    EXPECT_EQ(controller.IsPrevSong(), (available & 2) != 0) << available;
  }
}

TEST_F(PlayerControllerTest, EachCommandTakesTheNextCounter) {
  Publish(melvane::kStatus, melvane::kRawReady);
  PlayerController& controller = PlayerController::Instance();
  ASSERT_EQ(controller.Play(), 1);
  const DWORD first = Word();
  ASSERT_EQ(controller.Play(), 1);
  EXPECT_EQ(Word(), first + 0x10000u);
  EXPECT_EQ(first & 0xFFFFu, 1u);
  const std::pair<BOOL (PlayerController::*)(), DWORD> commands[] = {
      {&PlayerController::Pause, 3}, {&PlayerController::PlayNextSong, 5}, {&PlayerController::PlayPreviousSong, 7}};
  for (const auto& [command, code] : commands) {
    const DWORD before = Word();
    EXPECT_EQ((controller.*command)(), 1);
    EXPECT_EQ(Word(), ((before + 0x10000u) & 0xFFFF0000u) | code);
  }
  EXPECT_TRUE(controller.LoadAllSongs());
  EXPECT_EQ(Word() & 0xFFFFu, 2u);
  EXPECT_NE(debug_.Text().find(u"_[PlayerController::LoadAllSongs] Success? 1\r\n"), std::u16string::npos);
}

TEST_F(PlayerControllerTest, AMissingMailboxFailsAndKeepsTheCounter) {
  PlayerController& controller = PlayerController::Instance();
  Publish(melvane::kStatus, melvane::kRawReady);
  ASSERT_EQ(controller.Play(), 1);
  const DWORD before = Word();
  ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, melvane::kMailboxKey), ERROR_SUCCESS);
  EXPECT_FALSE(controller.LoadAllSongs());
  EXPECT_EQ(controller.Pause(), 0);
  EXPECT_NE(debug_.Text().find(u"[PlayerController::SetCommand] <Error> Open registry failed!\r\n"),
            std::u16string::npos);
  Publish(melvane::kStatus, melvane::kRawReady);
  ASSERT_EQ(controller.Pause(), 1);
  EXPECT_EQ(Word(), ((before + 0x10000u) & 0xFFFF0000u) | 3u);
}

// A listener that lets the test see when the event it was given to goes:
// the event deletes it, and with it the token it holds.
class ControllerEndSentinel final : public zentrix::detail::handler_base<void()> {
 public:
  using Base = zentrix::detail::handler_base<void()>;
  explicit ControllerEndSentinel(std::shared_ptr<int> token) : token_(std::move(token)) {}
  void Invoke() override {}
  Base* Clone() const override { return new ControllerEndSentinel(token_); }
  int Type() const override { return zentrix::detail::kMemberHandler; }
  bool Equals(const Base& other) const override { return &other == this; }

 private:
  std::shared_ptr<int> token_;
};

// The controller's watched value with a sentinel listening; the pointer
// expires when the value goes.
std::weak_ptr<int> ListenToTitle() {
  auto token = std::make_shared<int>();
  std::weak_ptr<int> listening = token;
  EXPECT_TRUE(PlayerController::Instance().GetTitle().OnValueChanged.Connect(new ControllerEndSentinel(token)));
  return listening;
}

// The exit handler the first Instance registers ends the controller before
// main returns, its watched values and their listeners with it; the next
// Instance builds a new controller, which the next exit ends too.
TEST_F(PlayerControllerTest, TheExitHandlerEndsTheControllerAndTheNextInstanceBuildsANewOne) {
  Velora::RunExitHandlers(nullptr);  // whatever earlier tests of the program left
  const std::weak_ptr<int> first = ListenToTitle();
  ASSERT_FALSE(first.expired());
  Velora::RunExitHandlers(nullptr);
  EXPECT_TRUE(first.expired());

  const std::weak_ptr<int> second = ListenToTitle();
  ASSERT_FALSE(second.expired()) << "a new controller";
  Velora::RunExitHandlers(nullptr);
  EXPECT_TRUE(second.expired());
}

class LaunchAudioTest : public PlayerControllerTest {
 protected:
  static bool Journalled() {
    const auto lines = ce::ReadJournalLines();
    return lines && !lines->empty() && lines->back() == "open \\Windows\\Melvane_eng.exe minimize";
  }
  ce::FakeClock clock_{1000};
};

TEST_F(LaunchAudioTest, WithoutTheAudioManagerItGivesUpAfterFiftySleeps) {
  EXPECT_EQ(PlayerController::LaunchAudio(), 0);
  EXPECT_EQ(GetTickCount(), 1000u + 50 * 100);
  EXPECT_TRUE(Journalled());
  EXPECT_FALSE(PlayerController::Instance().IsAduioEngin());
  EXPECT_NE(debug_.Text().find(u"-[PlayerController::IsAduioEngin] Exist? 0\r\n"), std::u16string::npos);
}

// Its fifty looks read what the device records of its windows and ask no
// program: beside stopped programs, each of which a look that asked would
// wait 5 s for, it still gives up after the same sleeps and no more.
TEST_F(LaunchAudioTest, BesideStoppedProgramsItGivesUpAfterTheSameFiftySleeps) {
  constexpr int kStoppedPrograms = 10;
  std::vector<std::unique_ptr<velora::testing::ChildProcess>> stopped;
  for (int i = 0; i < kStoppedPrograms; ++i) {
    stopped.push_back(std::make_unique<velora::testing::ChildProcess>(
        std::vector<std::string>{velora::testing::ProgramPath("test-window-peer"),
                                 ce::DeviceRoot().string(),
                                 "StoppedBesideLaunch" + std::to_string(i),
                                 "Stopped"}));
    ASSERT_TRUE(stopped.back()->WaitForOutput("ready")) << stopped.back()->ErrorOutput();
    stopped.back()->Kill(SIGSTOP);
    ASSERT_TRUE(velora::testing::PollUntil([&] { return velora::testing::IsStopped(stopped.back()->pid()); }));
  }
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(PlayerController::LaunchAudio(), 0);
  // A single look that asked a stopped program would wait 5 s; fifty looks
  // that read the records take a few milliseconds each, even loaded.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(GetTickCount(), 1000u + 50 * 100);
  for (const auto& program : stopped) program->Kill(SIGCONT);
}

TEST_F(LaunchAudioTest, WhileItRunsItStartsItAgainAndSucceedsAtTheFirstLook) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = u"AudioManagerTest";
  RegisterClassW(&windowClass);
  const HWND window = CreateWindowExW(
      0, u"AudioManagerTest", melvane::kAudioManagerWindow, 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(PlayerController::LaunchAudio(), 1);
  EXPECT_EQ(GetTickCount(), 1000u);
  EXPECT_TRUE(Journalled());
  EXPECT_TRUE(PlayerController::Instance().IsAduioEngin());
  DestroyWindow(window);
  UnregisterClassW(u"AudioManagerTest", nullptr);
}

}  // namespace

namespace {

// Run in a process of its own, where no controller has been built yet.
class PlayerControllerBuildTest : public velora::testing::UiDispatcherTest {
 protected:
  void SetUp() override {}
  void TearDown() override {}
};

TEST_F(PlayerControllerBuildTest, ABuildThatThrewIsTriedAgainAtTheNextCall) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        velora::testing::TempDeviceRoot root;
        bool threw = false;
        try {
          PlayerController::Instance();
        } catch (const std::exception&) {
          threw = true;
        }
        UiDispatcherTest::SetUp();
        PlayerController& controller = PlayerController::Instance();
        const bool same = &controller == &PlayerController::Instance();
        UiDispatcherTest::TearDown();
        std::exit(threw && same ? 0 : 1);
      },
      ::testing::ExitedWithCode(0),
      "");
}

}  // namespace
