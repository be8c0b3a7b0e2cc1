// The velora program itself, started as separate processes on a temporary
// device root.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/window/window_messages.h"
#include "platform/ce/errors.h"
#include "platform/ce/kernel/handles.h"
#include "platform/ce/kernel/named_mutex.h"
#include "platform/ce/kernel/power.h"
#include "platform/ce/last_error.h"
#include "platform/ce/windows/internal/window_frame.h"
#include "platform/ce/windows/internal/window_link.h"
#include "platform/ce/windows/windows.h"
#include "tests/application/program/program_fixture.h"
#include "tests/application/program/stand_in_shell.h"
#include "tests/support/test_deadline.h"
#include "tests/support/window_socket.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::kStarted;
using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::ProgramTest;
using velora::testing::RunProgram;
using namespace std::chrono_literals;
namespace Messages = Velora::WindowMessages;

// The second start ends with 0 once it has handed over. The first logs the forwarded line, quoting
// the argument that holds a space.
TEST_F(ProgramTest, ASecondStartHandsItsCommandLineToTheFirstAndEnds) {
  ChildProcess first(Velora());
  ASSERT_NE(StartFirst(first), nullptr);
  const ProcessResult second = RunProgram(Velora({"--switchtopage", "Velora://Page two"}));
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_TRUE(first.WaitForErrorOutput("veloramain - Command line: --switchtopage \"Velora://Page two\"\n"))
      << first.ErrorOutput();
  first.Kill(SIGTERM);
  EXPECT_EQ(first.Wait().exitCode, 0);
}

// The arguments of a first start and the command line it is expected to log.
struct FirstStart {
  std::vector<std::string> arguments;
  const char* logged;
};

class FirstStartTest : public ProgramTest, public ::testing::WithParamInterface<FirstStart> {};

TEST_P(FirstStartTest, TheOwnCommandLineTakesTheForwardedPathWithHomeFirst) {
  ChildProcess shell(Velora(GetParam().arguments));
  EXPECT_TRUE(shell.WaitForErrorOutput(GetParam().logged)) << shell.ErrorOutput();
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

// Without arguments, or with --back, the logged line begins with --home (note the double space).
// An explicit --SwitchToPage takes its place.
INSTANTIATE_TEST_SUITE_P(Cases, FirstStartTest,
                         ::testing::Values(FirstStart{{}, kStarted},
                                           FirstStart{{"--back"}, "veloramain - Command line:  --home --back\n"},
                                           FirstStart{{"--SwitchToPage", "Velora://p"},
                                                      "veloramain - Command line: --SwitchToPage Velora://p\n"}));

// --home is still put in front, so it appears twice. The shell must go home without refusing the
// line.
TEST_F(ProgramTest, AFirstStartGivenHomeItselfStillLandsHome) {
  ChildProcess shell(Velora({"--home"}));
  EXPECT_TRUE(shell.WaitForErrorOutput("veloramain - Command line:  --home --home\n")) << shell.ErrorOutput();
  EXPECT_TRUE(shell.WaitForErrorOutput("Navigating to Velora://home.page")) << shell.ErrorOutput();
  EXPECT_EQ(shell.ErrorOutput().find("Command line refused"), std::string::npos);
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

TEST_F(ProgramTest, TheForwardedCommandLineIsTheTextWithItsByteCountAndDataWordOne) {
  // Owning the name "Velora" here makes the second start look for a running shell. The error code
  // 0 shows the mutex was newly made.
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, u"Velora");
  ASSERT_EQ(GetLastError(), 0u);
  velora::testing::StandInShell firstInstance;

  const ProcessResult second = RunProgram(Velora({"--switchtopage", "Velora://Page"}));
  EXPECT_EQ(second.exitCode, 0) << second.err;
  const std::vector<velora::testing::HandedOver> received = firstInstance.Received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].dataWord, 1u);
  EXPECT_EQ(received[0].text, u"--switchtopage Velora://Page");
  EXPECT_EQ(received[0].byteCount, 2 * received[0].text.size());
  CloseHandle(mutex);
}

// Any program of the device's user may write to the shell's window socket: a
// WM_COPYDATA whose frame lacks its data must never reach the procedure with
// the frame's lParam for an address, while one with its data arrives whole.
TEST_F(ProgramTest, CopyDataFromAnotherProgramArrivesAsDataAndAFrameWithoutItIsDropped) {
  ChildProcess shell(Velora());
  ASSERT_NE(StartFirst(shell), nullptr);
  const HWND window = FindWindowW(Messages::kClassName, nullptr);
  DWORD pid = 0;
  ASSERT_NE(GetWindowThreadProcessId(window, &pid), 0u);
  // A hand-built send of WM_COPYDATA carrying 12345 where an address would go and no copied data.
  ce::detail::Request request;
  request.kind = ce::detail::RequestKind::kSend;
  request.message =
      ce::detail::MessageRequest{reinterpret_cast<uintptr_t>(window), WM_COPYDATA, 0, 12345, std::nullopt, {}};
  // The test expects an empty answer from the socket, and the shell logs that it dropped the
  // request from this test's process.
  EXPECT_TRUE(velora::testing::TalkToWindowSocket(ce::detail::WindowSocketPath(static_cast<pid_t>(pid)),
                                                  ce::detail::EncodeRequest(request))
                  .empty());
  EXPECT_TRUE(shell.WaitForErrorOutput("Window link: dropped a malformed request from process " +
                                       std::to_string(getpid()) + "\n"))
      << shell.ErrorOutput();

  // A well-formed copydata with data word 1 from velora-device must still reach the shell whole
  // after the dropped one.
  const ProcessResult sent = RunProgram({ProgramPath("velora-device"),
                                         "--device",
                                         device_.path().string(),
                                         "send",
                                         "copydata",
                                         "1",
                                         "--switchtopage Velora://Page two"});
  EXPECT_EQ(sent.exitCode, 0) << sent.err;
  EXPECT_TRUE(shell.WaitForErrorOutput("veloramain - Command line: --switchtopage Velora://Page two\n"))
      << shell.ErrorOutput();
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

// Another program sees the shell's registration with its application
// notifications, and what the shell hands it arrives through the message.
TEST_F(ProgramTest, TheShellIsRegisteredForItsNotificationsAndTheyArriveAsTheRegisteredMessage) {
  ChildProcess shell(Velora());
  ASSERT_NE(StartFirst(shell), nullptr);
  const ProcessResult registrations = Device({"notification", "registrations"});
  EXPECT_EQ(registrations.exitCode, 0) << registrations.err;
  EXPECT_EQ(registrations.out, ":ZeqVELORA 15 {0, \"Velora\", \"Velora.exe\", 0, 0x80000000, 0}\n");

  // Sent, so the shell has handled it once velora-device prints the answer.
  const ProcessResult sent = Device({"send", "message", "SHWMAppNotify", "3", "7"});
  EXPECT_EQ(sent.exitCode, 0) << sent.err;
  EXPECT_EQ(sent.out, "0\n");
  // The handled notification is journalled once with its id, the value 1 and the registration's
  // name.
  EXPECT_EQ(JournalCount("notification 7 1 :ZeqVELORA"), 1);
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

TEST_F(ProgramTest, ACloseWithThePairEndsTheShellAndANewStartIsTheFirstAgain) {
  ChildProcess first(Velora());
  const HWND window = StartFirst(first);
  ASSERT_NE(window, nullptr);
  // Without the pair nobody may close the shell.
  DWORD_PTR ignored = 0;
  // The send itself returns, but the ping that follows proves the shell is still running.
  EXPECT_NE(SendMessageTimeoutW(window, WM_CLOSE, 0, 0, SMTO_NORMAL, velora::testing::TestDeadlineMs(), &ignored), 0);
  EXPECT_TRUE(Pings(window, velora::testing::TestDeadlineMs()));

  // velora-device's close carries the pair, so the shell ends with exit code 0.
  const ProcessResult close =
      RunProgram({ProgramPath("velora-device"), "--device", device_.path().string(), "send", "close"});
  EXPECT_EQ(close.exitCode, 0) << close.err;
  const ProcessResult ended = first.Wait();
  EXPECT_EQ(ended.exitCode, 0) << ended.err;

  // A new start logs its start line and finds a window, so the ended shell let go of what marks a
  // first instance.
  ChildProcess next(Velora());
  EXPECT_NE(StartFirst(next), nullptr);
  next.Kill(SIGINT);
  EXPECT_EQ(next.Wait().exitCode, 0);
}

TEST_F(ProgramTest, TerminationSignalsCloseTheShellCleanly) {
  // Each signal gets a fresh shell, and each must end with exit code 0.
  for (const int signal : {SIGINT, SIGTERM}) {
    ChildProcess shell(Velora());
    ASSERT_NE(StartFirst(shell), nullptr);
    shell.Kill(signal);
    const ProcessResult result = shell.Wait();
    EXPECT_EQ(result.exitCode, 0) << "signal " << signal << ": " << result.err;
  }
}

TEST_F(ProgramTest, AFifoNamedAsTraceFileIsRefusedAndTheShellGoesOnToItsHomePage) {
  // A fifo with mode 0600 in the program folder, named as the trace file. The shell must log the
  // refusal and still reach its home page.
  ASSERT_EQ(mkfifo(ProgramFile("trace.fifo").c_str(), 0600), 0);
  ChildProcess shell(Velora({"--settracefile", "trace.fifo"}));
  EXPECT_TRUE(shell.WaitForErrorOutput("Navigate in complete: Velora://home.page")) << shell.ErrorOutput();
  EXPECT_NE(shell.ErrorOutput().find(
                "application - The trace file \\Program Files\\Velora\\\\trace.fifo is not a regular file: nothing "
                "is traced to it\n"),
            std::string::npos)
      << shell.ErrorOutput();
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

TEST_F(ProgramTest, ADarkBacklightStopsMessageHandlingUntilItIsOnAgain) {
  ChildProcess shell(Velora());
  const HWND window = StartFirst(shell);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(Pings(window, velora::testing::TestDeadlineMs()));

  // D4 turns the backlight off. The shell only notices when its next burst checks the power queue.
  ASSERT_EQ(SetDevicePower(ce::kBacklightDevice, POWER_NAME, D4), ERROR_SUCCESS);
  // The next burst looks at the power queue and finds the backlight dark.
  ASSERT_TRUE(shell.Running());
  bool suspended = false;
  const auto deadline = std::chrono::steady_clock::now() + velora::testing::TestDeadline();
  // Render requests are posted repeatedly, each followed by a 100 ms wait, until a burst runs and
  // logs the suspension or the test deadline passes.
  while (!suspended && std::chrono::steady_clock::now() < deadline) {
    PostMessageW(window, Messages::kRenderRequest, Messages::kRenderForceOneFrame, 0);
    suspended = shell.WaitForErrorOutput("Backlight is off -- suspending render loop.", 100ms);
  }
  ASSERT_TRUE(suspended) << shell.ErrorOutput();
  // While suspended, a ping with a 300 ms timeout must go unanswered.
  EXPECT_FALSE(Pings(window, 300));

  // D0 turns the backlight on again. The shell logs the resumption and answers pings again.
  ASSERT_EQ(SetDevicePower(ce::kBacklightDevice, POWER_NAME, D0), ERROR_SUCCESS);
  EXPECT_TRUE(shell.WaitForErrorOutput("Backlight is back on -- resuming render loop.")) << shell.ErrorOutput();
  EXPECT_TRUE(Pings(window, velora::testing::TestDeadlineMs()));
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

}  // namespace
