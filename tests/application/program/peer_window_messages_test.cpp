// Another program of the phone sends or posts the shell's windows messages
// whose lParam is an address when the shell's own code sends them, with a
// number in its place, or tells the menu bar it is destroyed: the shell
// answers as the default procedure would and goes on. A control's message
// naming a window that is not the shell's (a hung program's, or none) is
// reflected to nothing: the shell answers it at once and keeps answering
// everyone else, with no thread left waiting on that window.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ce/registry/registry.h"
#include "platform/shell/menu_bar.h"
#include "tests/application/program/program_fixture.h"
#include "tests/support/process_status.h"
#include "tests/support/test_deadline.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::LiveThreads;
using velora::testing::ProgramPath;
using velora::testing::TestDeadlineMs;
using velora::testing::ThreadPeak;
namespace Messages = Velora::WindowMessages;

// What a hostile peer puts where an address would be.
constexpr LPARAM kNotAnAddress = 12345;
constexpr char16_t kMenuBarClass[] = u"menu_worker";
constexpr char16_t kSentinelCommandLine[] = u"--disabletrace --enabletrace";

BOOL CountMenuBar(HWND window, LPARAM count) {
  char16_t name[32] = {};
  if (GetClassNameW(window, name, 32) > 0 && std::u16string(name) == kMenuBarClass) ++*reinterpret_cast<int*>(count);
  return TRUE;
}

BOOL TakeMenuBar(HWND window, LPARAM found) {
  char16_t name[32] = {};
  if (GetClassNameW(window, name, 32) == 0 || std::u16string(name) != kMenuBarClass) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

enum class Target { kMainWindow, kMenuBar };

struct PeerMessage {
  const char* label;
  Target target;
  UINT message;
};

class PeerWindowMessageTest : public velora::testing::ProgramTest {
 protected:
  void SetUp() override {
    shell_ = std::make_unique<ChildProcess>(Velora());
    main_ = StartFirst(*shell_);
    ASSERT_NE(main_, nullptr);
    EnumChildWindows(main_, TakeMenuBar, reinterpret_cast<LPARAM>(&menuBar_));
    ASSERT_NE(menuBar_, nullptr);
  }

  void TearDown() override {
    if (shell_->Running()) Device({"send", "close"});
    shell_->Wait();
  }

  HWND WindowOf(Target target) const { return target == Target::kMainWindow ? main_ : menuBar_; }

  int MenuBars() const {
    int count = 0;
    EnumChildWindows(main_, CountMenuBar, reinterpret_cast<LPARAM>(&count));
    return count;
  }

  // Messages are posted to the shell's one window thread in order: once it
  // has run the command line posted after them, it has handled them.
  void AwaitPostsHandled() {
    const size_t from = shell_->ErrorOutput().size();
    ASSERT_EQ(RegistrySetString(HKEY_CURRENT_USER, u"Software\\Zeq", u"VeloraTestCommandLine", kSentinelCommandLine),
              S_OK);
    ASSERT_TRUE(PostMessageW(main_, Messages::kTestCommandLineChanged, 0, 0));
    ASSERT_TRUE(
        shell_->WaitForErrorOutput("Command line: --disabletrace --enabletrace", velora::testing::TestDeadline(), from))
        << shell_->ErrorOutput().substr(from);
  }

  bool ShellAnswers() const { return Pings(main_, static_cast<UINT>(velora::testing::TestDeadline().count())); }

  std::unique_ptr<ChildProcess> shell_;
  HWND main_ = nullptr;
  HWND menuBar_ = nullptr;
};

const std::vector<PeerMessage> kAddressMessages = {
    {"MenuBarGetButtonInfo", Target::kMenuBar, TB_GETBUTTONINFOW},
    {"MenuBarSetButtonInfo", Target::kMenuBar, TB_SETBUTTONINFOW},
    {"MenuBarCreate", Target::kMenuBar, WM_CREATE},
    {"MenuBarTimer", Target::kMenuBar, WM_TIMER},
    {"MainWindowCreate", Target::kMainWindow, WM_CREATE},
    {"MainWindowTimer", Target::kMainWindow, WM_TIMER},
};

class PeerAddressMessageTest : public PeerWindowMessageTest, public ::testing::WithParamInterface<PeerMessage> {};

TEST_P(PeerAddressMessageTest, SentIsAnsweredAsByTheDefaultProcedure) {
  const PeerMessage& m = GetParam();
  EXPECT_EQ(SendMessageW(WindowOf(m.target), m.message, Messages::kLeftSoftkeyCommand, kNotAnAddress), 0);
  EXPECT_TRUE(ShellAnswers()) << shell_->ErrorOutput();
  EXPECT_EQ(MenuBars(), 1);
}

TEST_P(PeerAddressMessageTest, PostedIsHandledAsByTheDefaultProcedure) {
  const PeerMessage& m = GetParam();
  ASSERT_TRUE(PostMessageW(WindowOf(m.target), m.message, Messages::kLeftSoftkeyCommand, kNotAnAddress));
  AwaitPostsHandled();
  EXPECT_TRUE(ShellAnswers()) << shell_->ErrorOutput();
  EXPECT_EQ(MenuBars(), 1);
}

INSTANTIATE_TEST_SUITE_P(PeerMessages, PeerAddressMessageTest, ::testing::ValuesIn(kAddressMessages),
                         [](const auto& info) { return std::string(info.param.label); });

// A number below the first window handle: it names no window of the device.
constexpr LPARAM kNotAWindow = 12345;
// How many the shell's window listener serves at once.
constexpr long kServedAtOnce = 32;
// Threads of the shell beyond those serving its window link: its own
// workers, which may start while the sends come.
constexpr long kShellThreadSlack = 8;

struct ForeignControl {
  const char* label;
  UINT message;
  bool hungWindow;  // a window of a program that never takes a message, else kNotAWindow
};

void PrintTo(const ForeignControl& c, std::ostream* out) { *out << c.label; }

class ForeignControlMessageTest : public PeerWindowMessageTest, public ::testing::WithParamInterface<ForeignControl> {};

TEST_P(ForeignControlMessageTest, IsAnsweredAtOnceAndTheShellGoesOnAnsweringOthers) {
  const ForeignControl& c = GetParam();
  ChildProcess hung(
      {ProgramPath("test-window-peer"), device_.path().string(), "VeloraHungProgram", "Hung", "--no-loop"});
  ASSERT_TRUE(hung.WaitForOutput("ready")) << hung.Wait().err;
  const HWND hungWindow = FindWindowW(u"VeloraHungProgram", u"Hung");
  ASSERT_NE(hungWindow, nullptr);
  const LPARAM control = c.hungWindow ? reinterpret_cast<LPARAM>(hungWindow) : kNotAWindow;

  const long idleThreads = LiveThreads(shell_->pid()).value_or(0);
  ThreadPeak peak(shell_->pid());
  constexpr size_t kSends = 40;
  std::atomic<size_t> answeredZero = 0;
  std::vector<std::thread> senders;
  for (size_t i = 0; i < kSends; ++i) {
    senders.emplace_back([&] {
      DWORD_PTR result = 1;
      if (SendMessageTimeoutW(main_, c.message, 0, control, SMTO_NORMAL, TestDeadlineMs(), &result) != 0 &&
          result == 0) {
        ++answeredZero;
      }
    });
  }
  for (auto& sender : senders) sender.join();
  EXPECT_EQ(answeredZero, kSends);

  const velora::testing::ProcessResult next = Device({"send", "message", "0", "0", "0"});
  EXPECT_EQ(next.exitCode, 0) << next.err;
  EXPECT_EQ(next.out, "0\n");
  EXPECT_LE(peak.Stop(), idleThreads + kServedAtOnce + kShellThreadSlack) << "idle " << idleThreads;
}

INSTANTIATE_TEST_SUITE_P(Controls, ForeignControlMessageTest,
                         ::testing::Values(ForeignControl{"CommandNamingAHungProgramsWindow", WM_COMMAND, true},
                                           ForeignControl{"EditColourNamingAHungProgramsWindow", WM_CTLCOLOREDIT, true},
                                           ForeignControl{"CommandNamingNoWindow", WM_COMMAND, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(PeerWindowMessageTest, AMenuBarToldItIsDestroyedStillAnswersItsMessages) {
  EXPECT_EQ(SendMessageW(menuBar_, WM_DESTROY, 0, 0), 0);
  EXPECT_EQ(SendMessageW(menuBar_, TB_ISBUTTONENABLED, Messages::kLeftSoftkeyCommand, 0), 0);
  EXPECT_EQ(SendMessageW(menuBar_, TB_ENABLEBUTTON, Messages::kLeftSoftkeyCommand, 1), 0);
  EXPECT_TRUE(ShellAnswers()) << shell_->ErrorOutput();
}

}  // namespace
