// A second start of the shell (the test holds the name "Velora", so every
// start is one) hands its command line over to a shell whose window comes
// only after the second start began looking, exactly once; with no shell at
// all it ends within its wait and says that no shell took it. Beside a
// shell that is stopped it ends within its wait too, saying that the shell
// may still act on the text, which the shell does once, when it goes on.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ce/kernel/handles.h"
#include "platform/ce/kernel/named_mutex.h"
#include "platform/ce/last_error.h"
#include "tests/application/program/program_fixture.h"
#include "tests/application/program/stand_in_shell.h"
#include "tests/support/process_status.h"
#include "tests/support/read_only_view.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::JoinedNameFile;
using velora::testing::ProcessResult;
using velora::testing::RunProgram;

// What a second start waits in all for a shell to take its command line.
constexpr auto kHandOverWait = std::chrono::milliseconds(5000);

class SecondStartTest : public velora::testing::ProgramTest {
 protected:
  void SetUp() override {
    mutex_ = CreateMutexW(nullptr, FALSE, u"Velora");
    ASSERT_NE(mutex_, nullptr);
    ASSERT_EQ(GetLastError(), 0u);
  }

  void TearDown() override { CloseHandle(mutex_); }

  HANDLE mutex_ = nullptr;
};

TEST_F(SecondStartTest, AShellWindowThatComesAfterTheStartTakesItsCommandLineOnce) {
  ChildProcess second(Velora({"--switchtopage", "Velora://favourites.page"}));
  ASSERT_TRUE(velora::testing::PollUntil(
      [&] { return velora::testing::HasFileOpen(second.pid(), JoinedNameFile()) || !second.Running(); }));
  ASSERT_TRUE(second.Running()) << second.ErrorOutput();

  velora::testing::StandInShell firstInstance;
  const ProcessResult ended = second.Wait();
  EXPECT_EQ(ended.exitCode, 0) << ended.err;
  EXPECT_EQ(ended.err.find("No running shell"), std::string::npos) << ended.err;
  const std::vector<velora::testing::HandedOver> received = firstInstance.Received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].text, u"--switchtopage Velora://favourites.page");
}

struct WithoutShell {
  std::vector<std::string> arguments;
  const char* said;
};

class SecondStartWithoutShellTest : public SecondStartTest, public ::testing::WithParamInterface<WithoutShell> {};

TEST_P(SecondStartWithoutShellTest, ItEndsAfterItsWaitAndSaysNoShellTookItsCommandLine) {
  const auto start = std::chrono::steady_clock::now();
  const ProcessResult second = RunProgram(Velora(GetParam().arguments));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_NE(second.err.find(GetParam().said), std::string::npos) << second.err;
  EXPECT_GE(took, kHandOverWait) << "it looked again for its whole wait";
  EXPECT_LT(took, velora::testing::TestDeadline());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SecondStartWithoutShellTest,
    ::testing::Values(WithoutShell{{"--switchtopage", "Velora://favourites.page"},
                                   "No running shell took the command line \"--switchtopage "
                                   "Velora://favourites.page\": none came up within 5000 ms\n"},
                      WithoutShell{{}, "No running shell took the command line \"\": none came up within 5000 ms\n"}));

// A shell stopped (SIGSTOP, as a debugger stops it) takes the hand-over's
// connection but answers nothing until it goes on.
class SecondStartBesideStoppedShellTest : public velora::testing::ProgramTest {
 protected:
  void TearDown() override {
    if (!shell_) return;
    shell_->Kill(SIGCONT);
    Device({"send", "close"});
    shell_->Wait();
  }

  std::unique_ptr<ChildProcess> shell_;
};

TEST_F(SecondStartBesideStoppedShellTest, ItSaysTheShellMayStillActOnItAndTheShellShowsThePageOnceItGoesOn) {
  shell_ = std::make_unique<ChildProcess>(Velora());
  ASSERT_NE(StartFirst(*shell_), nullptr) << shell_->ErrorOutput();
  shell_->Kill(SIGSTOP);
  ASSERT_TRUE(velora::testing::PollUntil([&] { return velora::testing::IsStopped(shell_->pid()); }));

  const ProcessResult second = RunProgram(Velora({"--switchtopage", "Velora://favourites.page"}));
  shell_->Kill(SIGCONT);
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_NE(second.err.find("The running shell did not answer within the 5000 ms waited for it: it may still act on "
                            "the command line \"--switchtopage Velora://favourites.page\", so starting again with it "
                            "could hand it over twice\n"),
            std::string::npos)
      << second.err;
  EXPECT_EQ(second.err.find("No running shell"), std::string::npos) << second.err;

  ASSERT_TRUE(shell_->WaitForErrorOutput("Navigate in complete: Velora://favourites.page")) << shell_->ErrorOutput();
  // Answered after everything the shell was sent before: nothing of the
  // second start is still on its way.
  const ProcessResult answered = Device({"send", "message", "0", "0", "0"});
  EXPECT_EQ(answered.exitCode, 0) << answered.err;
  const std::string handed = "Command line: --switchtopage Velora://favourites.page\n";
  const std::string err = shell_->ErrorOutput();
  const size_t first = err.find(handed);
  ASSERT_NE(first, std::string::npos) << err;
  EXPECT_EQ(err.find(handed, first + 1), std::string::npos) << "handed over twice:\n" << err;
}

// Short of descriptors, a second start may not make the single-instance
// mutex or read the device's windows: it hands its command line over where
// it can, and otherwise says that no running shell took it and why. It is
// never taken for a shell of its own, which would say that it ends.
class SecondStartShortOfDescriptorsTest : public SecondStartTest, public ::testing::WithParamInterface<int> {};

TEST_P(SecondStartShortOfDescriptorsTest, ItHandsItsCommandLineOverOrSaysNoRunningShellTookIt) {
  velora::testing::StandInShell firstInstance;
  const ProcessResult second = RunProgram(
      velora::testing::WithDescriptorLimit(GetParam(), Velora({"--switchtopage", "Velora://favourites.page"})));
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(second.err.find("the shell ends"), std::string::npos) << second.err;
  const std::vector<velora::testing::HandedOver> received = firstInstance.Received();
  if (received.empty()) {
    EXPECT_NE(second.err.find("No running shell took the command line \"--switchtopage Velora://favourites.page\": "),
              std::string::npos)
        << second.err;
  } else {
    EXPECT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].text, u"--switchtopage Velora://favourites.page");
    EXPECT_EQ(second.err.find("No running shell"), std::string::npos) << second.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, SecondStartShortOfDescriptorsTest, ::testing::Values(4, 5, 6, 7, 8, 9, 10));

// A listener out of descriptors ends each connection at once, saying so: a
// second start that meets that answer has handed nothing over and tries
// again within its wait, so its text arrives once there is room.
TEST_F(SecondStartTest, AShellOutOfDescriptorsTakesTheCommandLineOnceItHasRoomAgain) {
  ChildProcess peer({velora::testing::ProgramPath("test-window-peer"), device_.path().string(), "Velora", "Start"});
  ASSERT_TRUE(peer.WaitForOutput("ready")) << peer.Wait().err;
  const long idleThreads = velora::testing::LiveThreads(peer.pid()).value_or(0);
  const HWND window = FindWindowW(u"Velora", nullptr);
  ASSERT_NE(window, nullptr);
  // The thread that served the look-up is gone before the limit comes: a
  // thread that starts with no descriptor free fails the sanitizers' checks.
  ASSERT_TRUE(velora::testing::PollUntil([&] { return velora::testing::LiveThreads(peer.pid()) == idleThreads; }));
  const auto usual = velora::testing::LeaveNoDescriptorFree(peer.pid());
  ASSERT_TRUE(usual.has_value());

  ChildProcess second(Velora({"--switchtopage", "Velora://favourites.page"}));
  const bool shed = peer.WaitForErrorOutput(
      "Window link: out of descriptors; connections are ended at once until some are free\n");
  ASSERT_TRUE(velora::testing::GiveDescriptorsBack(peer.pid(), *usual));
  ASSERT_TRUE(shed) << peer.ErrorOutput();
  const ProcessResult ended = second.Wait();
  EXPECT_EQ(ended.exitCode, 0) << ended.err;
  EXPECT_EQ(ended.err.find("No running shell"), std::string::npos) << ended.err;

  SendMessageW(window, WM_CLOSE, 0, 0);
  const ProcessResult closed = peer.Wait();
  const std::string handed = "copydata 1 78 --switchtopage Velora://favourites.page\n";
  const size_t first = closed.out.find(handed);
  ASSERT_NE(first, std::string::npos) << closed.out;
  EXPECT_EQ(closed.out.find(handed, first + 1), std::string::npos) << "handed over twice:\n" << closed.out;
}

// A later start on a read-only view of the device root, beside a shell
// started on the root itself: it finds the single-instance mutex by reading
// its file, hands its command line over, and the shell shows the page. A
// ping through the read-only root is answered.
class SecondStartOnReadOnlyRootTest : public velora::testing::ProgramTest {
 protected:
  void TearDown() override {
    if (shell_ && shell_->Running()) shell_->Kill(SIGKILL);
  }

  std::unique_ptr<ChildProcess> shell_;
};

TEST_F(SecondStartOnReadOnlyRootTest, ItHandsItsCommandLineToTheRunningShell) {
  shell_ = std::make_unique<ChildProcess>(Velora());
  ASSERT_NE(StartFirst(*shell_), nullptr) << shell_->ErrorOutput();
  const velora::testing::ReadOnlyView view(device_.path());
  if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";

  const ProcessResult second = RunProgram({velora::testing::ProgramPath("velora"),
                                           "--device",
                                           view.path().string(),
                                           "--switchtopage",
                                           "Velora://favourites.page"});
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(second.err.find("No running shell"), std::string::npos) << second.err;
  EXPECT_TRUE(shell_->WaitForErrorOutput("Navigate in complete: Velora://favourites.page")) << shell_->ErrorOutput();

  const ProcessResult ping = RunProgram({velora::testing::ProgramPath("velora-device"),
                                         "--device",
                                         view.path().string(),
                                         "send",
                                         "message",
                                         "WMVeloraAppPing",
                                         "0",
                                         "5"});
  EXPECT_EQ(ping.exitCode, 0) << ping.err;
  EXPECT_EQ(ping.out, std::to_string(5 ^ Velora::WindowMessages::kPingConstant) + "\n");

  ASSERT_EQ(Device({"send", "close"}).exitCode, 0);
  EXPECT_EQ(shell_->Wait().exitCode, 0) << shell_->ErrorOutput();
}

}  // namespace
