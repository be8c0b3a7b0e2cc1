// A program whose window never answers and whose window listener takes no
// connection any more (every place and departed serving taken, its listen
// backlog full), as a hung program's is once senders have given up on it:
// looking its window up asks it nothing and finds the window, each call that
// must reach it returns within its bound with the answer a missing window
// gets and leaves no thread behind, and a look-up still finds a third
// program's window. A program stopped for a while with its backlog full is
// still reached once it goes on.
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/windows/internal/socket_address.h"
#include "platform/ce/windows/internal/window_link.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"
#include "tests/support/process_status.h"
#include "tests/support/test_deadline.h"
#include "tests/support/window_socket.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::LiveThreads;
using velora::testing::PollUntil;
using velora::testing::ProgramPath;
using velora::testing::TestDeadline;

using namespace std::chrono_literals;

// test-window-peer answers it with wParam + lParam.
constexpr UINT kHungPeerSum = WM_USER + 2;
// The calls answered by the listener itself wait this long.
constexpr auto kPromptBound = 5s;
constexpr UINT kTimedSendMs = 1000;
// How late past its bound a call may return on a loaded machine: a call
// with no bound never returns at all.
constexpr auto kLateness = 10s;

// The window handle a test-window-peer printed.
HWND PrintedHandle(const std::string& errorOutput) {
  const size_t at = errorOutput.find("handle ");
  if (at == std::string::npos) return nullptr;
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::stoull(errorOutput.substr(at + 7))));
}

class HungPeerTest : public velora::testing::DeviceTest {
 protected:
  void SetUp() override {
    hung_ = velora::testing::StartHungProgram(device_.path(), "VeloraHung", "Hung");
    ASSERT_NE(hung_, nullptr);
    window_ = FindWindowW(u"VeloraHung", u"Hung");
  }

  std::unique_ptr<ChildProcess> hung_;
  HWND window_ = nullptr;
};

struct HungCall {
  const char* name;
  std::chrono::milliseconds bound;
  // Makes the call to the hung window; whether it answered as for a window
  // that does not exist.
  std::function<bool(HWND)> answersAsForNoWindow;
};

void PrintTo(const HungCall& c, std::ostream* out) { *out << c.name; }

class HungPeerCallTest : public HungPeerTest, public ::testing::WithParamInterface<HungCall> {};

TEST_P(HungPeerCallTest, ReturnsWithinItsBoundAsForAMissingWindow) {
  const HungCall& c = GetParam();
  // On a thread of its own, so that a call that never returns fails the
  // test instead of holding it.
  std::packaged_task<bool(HWND)> call(c.answersAsForNoWindow);
  std::future<bool> answered = call.get_future();
  const auto start = std::chrono::steady_clock::now();
  std::thread(std::move(call), window_).detach();
  ASSERT_EQ(answered.wait_for(TestDeadline()), std::future_status::ready) << "the call never returned\n"
                                                                          << hung_->ErrorOutput();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(answered.get());
  EXPECT_LT(took, c.bound + kLateness) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  EXPECT_TRUE(hung_->Running());
}

INSTANTIATE_TEST_SUITE_P(
    Calls, HungPeerCallTest,
    ::testing::Values(HungCall{"Show", kPromptBound, [](HWND w) { return ShowWindow(w, SW_SHOW) == FALSE; }},
                      HungCall{"Activate", kPromptBound, [](HWND w) { return SetForegroundWindow(w) == FALSE; }},
                      HungCall{
                          "Post", kPromptBound, [](HWND w) { return PostMessageW(w, WM_USER + 1, 1, 2) == FALSE; }},
                      HungCall{"TimedSend",
                               std::chrono::milliseconds(kTimedSendMs),
                               [](HWND w) {
                                 DWORD_PTR result = 1;
                                 return SendMessageTimeoutW(
                                            w, kHungPeerSum, 2, 3, SMTO_NORMAL, kTimedSendMs, &result) == 0 &&
                                        GetLastError() == static_cast<DWORD>(ERROR_TIMEOUT);
                               }},
                      // A send with no time-out waits for an answer, but not
                      // for a connection that is never taken.
                      HungCall{"Send", kPromptBound, [](HWND w) { return SendMessageW(w, kHungPeerSum, 2, 3) == 0; }}),
    [](const ::testing::TestParamInfo<HungCall>& info) { return std::string(info.param.name); });

// What the device records of the window answers, however the program fares.
TEST_F(HungPeerTest, LookUpsFindTheHungWindowWithoutAskingIt) {
  const HWND printed = PrintedHandle(hung_->ErrorOutput());
  EXPECT_EQ(window_, printed);
  EXPECT_EQ(FindWindowW(nullptr, u"Hung"), printed);
  EXPECT_TRUE(IsWindow(window_));
  DWORD process = 0;
  EXPECT_NE(GetWindowThreadProcessId(window_, &process), 0u);
  EXPECT_EQ(process, static_cast<DWORD>(hung_->pid()));
  char16_t name[32] = {};
  EXPECT_EQ(GetClassNameW(window_, name, 32), 10);
  EXPECT_EQ(std::u16string(name), u"VeloraHung");
}

TEST_F(HungPeerTest, ALookUpFindsAThirdProgramsWindow) {
  ChildProcess third({ProgramPath("test-window-peer"), device_.path().string(), "VeloraThird", "Third"});
  ASSERT_TRUE(third.WaitForOutput("ready")) << third.Wait().err;
  const HWND printed = PrintedHandle(third.ErrorOutput());
  ASSERT_NE(printed, nullptr) << third.ErrorOutput();
  EXPECT_EQ(FindWindowW(u"VeloraThird", u"Third"), printed);
  EXPECT_EQ(SendMessageW(printed, kHungPeerSum, 2, 3), 5);
}

TEST_F(HungPeerTest, ATimedSendLeavesNoThreadBehindOnceItsDeadlinePasses) {
  const long before = LiveThreads(getpid()).value_or(0);
  DWORD_PTR result = 1;
  EXPECT_EQ(SendMessageTimeoutW(window_, kHungPeerSum, 2, 3, SMTO_NORMAL, 200, &result), 0);
  EXPECT_TRUE(PollUntil([&] { return LiveThreads(getpid()) == before; }))
      << LiveThreads(getpid()).value_or(0) << " threads, " << before << " before";
}

using StoppedPeerTest = velora::testing::DeviceTest;

TEST_F(StoppedPeerTest, AProgramStoppedWithItsBacklogFullIsReachedOnceItGoesOn) {
  ChildProcess peer({ProgramPath("test-window-peer"), device_.path().string(), "VeloraPeer", "Start"});
  ASSERT_TRUE(peer.WaitForOutput("ready")) << peer.Wait().err;
  const HWND window = FindWindowW(u"VeloraPeer", u"Start");
  ASSERT_NE(window, nullptr);
  peer.Kill(SIGSTOP);
  // Connections that send nothing and hang up fill the backlog of the
  // stopped listener; it drops each once it goes on.
  ce::detail::SocketAddress address;
  ASSERT_EQ(address.Name(ce::detail::WindowSocketPath(peer.pid())), static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_TRUE(PollUntil([&] {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const bool full = connect(fd, address.get(), address.size()) != 0 && errno == EAGAIN;
    close(fd);
    return full;
  }));
  std::packaged_task<LRESULT()> send([window] {
    DWORD_PTR sum = 0;
    return SendMessageTimeoutW(window, kHungPeerSum, 2, 3, SMTO_NORMAL, velora::testing::TestDeadlineMs(), &sum) != 0
               ? static_cast<LRESULT>(sum)
               : -1;
  });
  std::future<LRESULT> sent = send.get_future();
  std::thread(std::move(send)).detach();
  // The send meets the full backlog and tries again, neither answered nor
  // given up, while the peer stays stopped.
  EXPECT_EQ(sent.wait_for(200ms), std::future_status::timeout);
  peer.Kill(SIGCONT);
  ASSERT_EQ(sent.wait_for(TestDeadline()), std::future_status::ready);
  EXPECT_EQ(sent.get(), 5);
  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(peer.Wait().exitCode, 0);
}

}  // namespace
