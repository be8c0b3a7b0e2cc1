// Windows of a second, real process on the same device root.
#include <signal.h>
#include <sys/fsuid.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "platform/ce/windows/internal/window_frame.h"
#include "platform/ce/windows/internal/window_link.h"
#include "platform/ce/windows/window_process.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"
#include "tests/support/test_deadline.h"
#include "tests/support/window_socket.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProgramPath;
using velora::testing::TalkToWindowSocket;

constexpr UINT kPrint = WM_USER + 1;
constexpr UINT kAdd = WM_USER + 2;
constexpr UINT kCallBack = WM_USER + 3;

std::thread::id g_callerThread;

LRESULT CallerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kAdd) {
    g_callerThread = std::this_thread::get_id();
    return static_cast<LRESULT>(wParam) * lParam;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class WindowProcessTest : public velora::testing::DeviceTest {
 protected:
  explicit WindowProcessTest(size_t rootLength = 0) : DeviceTest(rootLength) {}

  std::unique_ptr<ChildProcess> StartPeer(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv = {ProgramPath("test-window-peer"), device_.path().string(), "VeloraPeer", "Start"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    auto peer = std::make_unique<ChildProcess>(argv);
    EXPECT_TRUE(peer->WaitForOutput("ready")) << peer->Wait().err;
    return peer;
  }

  // Ends the peer the way the shell's companions do, and waits for it.
  static void Close(ChildProcess& peer, HWND window) {
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(peer.Wait().exitCode, 0);
  }
};

// A well-formed request any listener answers: showing no window.
std::vector<uint8_t> ShowNoWindowFrame() {
  ce::detail::Request request;
  request.kind = ce::detail::RequestKind::kShow;
  request.show = ce::detail::ShowRequest{0, SW_SHOW};
  return ce::detail::EncodeRequest(request);
}

TEST_F(WindowProcessTest, FindsThePeersWindowByClassAndTitleUntilItEnds) {
  auto peer = StartPeer();
  struct Case {
    const char16_t* className;
    const char16_t* title;
    bool found;
  };
  const Case cases[] = {
      {u"VeloraPeer", u"Start", true},
      {u"veloraPEER", u"START", true},
      {u"VeloraPeer", nullptr, true},
      {nullptr, u"Start", true},
      {u"VeloraPeer", u"Stop", false},
      {u"Other", u"Start", false},
      {u"VeloraPeer", u"", false},
  };
  HWND window = nullptr;
  for (const auto& c : cases) {
    const HWND found = FindWindowW(c.className, c.title);
    EXPECT_EQ(found != nullptr, c.found) << ce::Utf16ToUtf8(c.className ? c.className : u"(any)") << " / "
                                         << ce::Utf16ToUtf8(c.title ? c.title : u"(any)");
    if (found != nullptr) {
      if (window == nullptr) window = found;
      EXPECT_EQ(found, window) << "one window, one handle";
    }
  }
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(SendMessageW(window, kAdd, 40, 2), 42);

  Close(*peer, window);
  EXPECT_EQ(FindWindowW(u"VeloraPeer", u"Start"), nullptr);
  EXPECT_FALSE(IsWindow(window));
  SetLastError(0);
  EXPECT_EQ(SendMessageW(window, kAdd, 1, 1), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(WindowProcessTest, CopyDataArrivesWithItsDataWordAndExactBytes) {
  auto peer = StartPeer();
  const HWND window = FindWindowW(u"VeloraPeer", nullptr);
  ASSERT_NE(window, nullptr);
  const std::u16string text = u"--switchtopage http://h\u00E9/\u20AC\U0001F600";
  COPYDATASTRUCT copy{1, static_cast<DWORD>(2 * text.size()), const_cast<char16_t*>(text.data())};
  EXPECT_EQ(SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy)), 1);
  Close(*peer, window);
  const std::string out = peer->Wait().out;
  EXPECT_NE(out.find("copydata 1 " + std::to_string(2 * text.size()) + " " + ce::Utf16ToUtf8(text) + "\n"),
            std::string::npos)
      << out;
}

TEST_F(WindowProcessTest, PostCarriesTheNumbersInOrder) {
  auto peer = StartPeer();
  const HWND window = FindWindowW(u"VeloraPeer", u"Start");
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(PostMessageW(window, kPrint, 7, -3));
  EXPECT_TRUE(PostMessageW(window, kPrint, 8, 0x7FFFFFFF));
  PostMessageW(window, WM_CLOSE, 0, 0);
  const auto result = peer->Wait();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.out.find("posted 7 -3\nposted 8 2147483647\nclosed\n"), std::string::npos) << result.out;
}

// A post is answered once it is queued, so every post that follows it, from
// this process or any other, is handled after it.
TEST_F(WindowProcessTest, PostsAreHandledInTheOrderTheyWereAnswered) {
  auto peer = StartPeer();
  const HWND window = FindWindowW(u"VeloraPeer", u"Start");
  ASSERT_NE(window, nullptr);
  std::string expected;
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(PostMessageW(window, kPrint, static_cast<WPARAM>(i), 0));
    expected += "posted " + std::to_string(i) + " 0\n";
  }
  PostMessageW(window, WM_CLOSE, 0, 0);
  const auto result = peer->Wait();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.out.find(expected + "closed\n"), std::string::npos) << result.out;
}

TEST_F(WindowProcessTest, SendToAPeerThatDoesNotAnswerTimesOut) {
  auto peer = StartPeer({"--no-loop"});
  const HWND window = FindWindowW(u"VeloraPeer", u"Start");
  ASSERT_NE(window, nullptr);
  DWORD_PTR result = 99;
  SetLastError(0);
  EXPECT_EQ(SendMessageTimeoutW(window, kAdd, 1, 2, SMTO_ABORTIFHUNG, 200, &result), FALSE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_EQ(result, 99u) << "no result is made up";
  peer->Kill(SIGKILL);
  peer->Wait();
}

TEST_F(WindowProcessTest, AKilledPeersWindowIsNotFoundAndItsSocketIsRemoved) {
  auto peer = StartPeer();
  const auto socketPath = ce::detail::WindowSocketPath(peer->pid());
  ASSERT_TRUE(std::filesystem::exists(socketPath));
  peer->Kill(SIGKILL);
  peer->Wait();
  EXPECT_EQ(FindWindowW(u"VeloraPeer", u"Start"), nullptr);
  EXPECT_FALSE(std::filesystem::exists(socketPath));
}

TEST_F(WindowProcessTest, RegisteredMessagesAgreeAcrossProcesses) {
  const UINT here = RegisterWindowMessageW(u"SHWMAppNotify");
  auto peer = StartPeer({"--message", "WMVeloraAppPing", "--message", "shwmappnotify"});
  const UINT ping = RegisterWindowMessageW(u"WMVeloraAppPing");
  EXPECT_GE(here, 0xC000u);
  EXPECT_GE(ping, 0xC000u);
  EXPECT_NE(here, ping);
  EXPECT_EQ(RegisterWindowMessageW(u"SHWMAppNotify"), here);
  const HWND window = FindWindowW(u"VeloraPeer", u"Start");
  ASSERT_NE(window, nullptr);
  Close(*peer, window);
  const std::string out = peer->Wait().out;
  EXPECT_NE(out.find("message " + std::to_string(ping) + "\nmessage " + std::to_string(here) + "\n"), std::string::npos)
      << out;
}

TEST_F(WindowProcessTest, MalformedFramesAreDroppedAndThePeerGoesOn) {
  auto peer = StartPeer();
  const auto socketPath = ce::detail::WindowSocketPath(peer->pid());
  auto oversized = ShowNoWindowFrame();
  oversized[8] = 0xFF;
  oversized[9] = 0xFF;
  oversized[10] = 0xFF;
  auto lying = ShowNoWindowFrame();
  lying[8] = 40;  // claims more body than is sent
  auto sendWithNoWindow = std::vector<uint8_t>{0x56, 0x57, 0x4D, 0x31, 2, 0, 0, 0, 3, 0, 0, 0, 1, 2, 3};
  const std::vector<std::vector<uint8_t>> garbage = {
      {},
      {0x00},
      {'G', 'E', 'T', ' ', '/', '\n'},
      oversized,
      lying,
      sendWithNoWindow,
  };
  for (const auto& bytes : garbage)
    EXPECT_TRUE(TalkToWindowSocket(socketPath, bytes).empty()) << bytes.size() << " bytes";
  EXPECT_EQ(TalkToWindowSocket(socketPath, ShowNoWindowFrame()).size(), ce::detail::kReplySize)
      << "a well-formed frame is answered";
  const HWND window = FindWindowW(u"VeloraPeer", u"Start");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(SendMessageW(window, kAdd, 2, 3), 5);
  Close(*peer, window);
}

// A request for the peer's window with the data part exactly as given: the
// encoder writes what it is told, as a program of the same user could.
std::vector<uint8_t> MessageFrame(ce::detail::RequestKind kind, UINT message, LPARAM lParam,
                                  std::optional<uint64_t> dataWord, std::vector<uint8_t> data) {
  const HWND peer = FindWindowW(u"VeloraPeer", u"Start");
  ce::detail::Request request;
  request.kind = kind;
  request.message = ce::detail::MessageRequest{
      reinterpret_cast<uintptr_t>(peer), message, 0, static_cast<uint64_t>(lParam), dataWord, std::move(data)};
  return ce::detail::EncodeRequest(request);
}

// Where the byte count of a send's data part lies: after the header, the
// handle, the message, both parameters, the data flag and the data word.
constexpr size_t kByteCountAt = ce::detail::kRequestHeaderSize + 8 + 4 + 8 + 8 + 1 + 8;

std::vector<uint8_t> WithByteCount(std::vector<uint8_t> frame, uint32_t count) {
  for (size_t i = 0; i < 4; ++i) frame[kByteCountAt + i] = static_cast<uint8_t>(count >> (8 * i));
  return frame;
}

// Had the peer taken any of these for a WM_COPYDATA, it would have read its
// data from a number of the sender's choosing.
TEST_F(WindowProcessTest, CopyDataFramesOutOfShapeAreDroppedWithADebugLine) {
  using ce::detail::RequestKind;
  auto peer = StartPeer();
  const auto socketPath = ce::detail::WindowSocketPath(peer->pid());
  const std::vector<uint8_t> text = {'h', 0, 'i', 0};
  struct Case {
    const char* what;
    std::vector<uint8_t> frame;
  };
  const std::vector<Case> cases = {
      {"a send without its data", MessageFrame(RequestKind::kSend, WM_COPYDATA, 12345, std::nullopt, {})},
      {"a byte count beyond the frame", WithByteCount(MessageFrame(RequestKind::kSend, WM_COPYDATA, 0, 1, text), 5)},
      {"a byte count short of the frame", WithByteCount(MessageFrame(RequestKind::kSend, WM_COPYDATA, 0, 1, text), 2)},
      {"more bytes than a copy may carry",
       MessageFrame(RequestKind::kSend,
                    WM_COPYDATA,
                    0,
                    1,
                    std::vector<uint8_t>(static_cast<size_t>(ce::detail::kMaxCopyData) + 2, 'x'))},
      {"a post", MessageFrame(RequestKind::kPost, WM_COPYDATA, 12345, std::nullopt, {})},
      {"data with another message", MessageFrame(RequestKind::kSend, kPrint, 0, 1, text)},
  };
  for (const auto& c : cases) EXPECT_TRUE(TalkToWindowSocket(socketPath, c.frame).empty()) << c.what;

  const HWND window = FindWindowW(u"VeloraPeer", u"Start");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(SendMessageW(window, kAdd, 2, 3), 5) << "the peer goes on";
  SendMessageW(window, WM_CLOSE, 0, 0);
  const auto result = peer->Wait();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "ready\nclosed\n") << "nothing reached the procedure";
  const std::string line = "Window link: dropped a malformed request from process " + std::to_string(getpid()) + "\n";
  size_t lines = 0;
  for (size_t at = result.err.find(line); at != std::string::npos; at = result.err.find(line, at + 1)) ++lines;
  EXPECT_EQ(lines, cases.size()) << result.err;
}

// The structure stays in the sender's memory: without one, or by a post, no
// WM_COPYDATA leaves for another process.
TEST_F(WindowProcessTest, CopyDataGoesOnlyAsASendWithItsStructure) {
  auto peer = StartPeer();
  const HWND window = FindWindowW(u"VeloraPeer", u"Start");
  ASSERT_NE(window, nullptr);
  char16_t text[] = u"--home";
  COPYDATASTRUCT copy{1, sizeof(text) - sizeof(char16_t), text};
  struct Case {
    const char* what;
    bool post;
    LPARAM lParam;
    DWORD error;
  };
  const Case cases[] = {
      {"a send without a structure", false, 0, ERROR_INVALID_PARAMETER},
      {"a post", true, reinterpret_cast<LPARAM>(&copy), ERROR_MESSAGE_SYNC_ONLY},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    const LRESULT result =
        c.post ? PostMessageW(window, WM_COPYDATA, 0, c.lParam) : SendMessageW(window, WM_COPYDATA, 0, c.lParam);
    EXPECT_EQ(result, 0) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  EXPECT_EQ(SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy)), 1);
  Close(*peer, window);
  EXPECT_EQ(peer->Wait().out, "ready\ncopydata 1 12 --home\nclosed\n");
}

struct RootLength {
  const char* label;
  size_t length;
};

// On device roots of every length a file system takes, most far longer than
// a socket's address holds, both processes listen and reach each other.
class WindowProcessRootTest : public WindowProcessTest, public ::testing::WithParamInterface<RootLength> {
 protected:
  WindowProcessRootTest() : WindowProcessTest(GetParam().length) {}
};

// While this thread waits for the peer, the peer sends to this thread's
// window; waiting only on the socket would lock both up.
TEST_P(WindowProcessRootTest, APeerCanSendBackWhileTheSenderWaits) {
  ASSERT_GE(device_.path().native().size(), GetParam().length);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = CallerProc;
  windowClass.lpszClassName = u"VeloraCaller";
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  const HWND caller = CreateWindowExW(0, u"VeloraCaller", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(caller, nullptr);
  EXPECT_EQ(GetWindowRecordError(), static_cast<DWORD>(ERROR_SUCCESS));
  auto peer = StartPeer();
  const HWND window = FindWindowW(u"VeloraPeer", u"Start");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(SendMessageW(window, kCallBack, 6, 7), 42) << GetLastError();
  EXPECT_EQ(g_callerThread, std::this_thread::get_id());
  Close(*peer, window);
  DestroyWindow(caller);
  UnregisterClassW(u"VeloraCaller", nullptr);
}

INSTANTIATE_TEST_SUITE_P(Lengths, WindowProcessRootTest,
                         ::testing::Values(RootLength{"Short", 0}, RootLength{"JustPastAnAddress", 85},
                                           RootLength{"Deep", 240}, RootLength{"NearTheLongestPath", PATH_MAX - 300}),
                         [](const ::testing::TestParamInfo<RootLength>& info) {
                           return std::string(info.param.label);
                         });

// The peer credentials are the effective user's; the file-system user stays
// root so that the child gets through run/ and only the listener can refuse.
TEST_F(WindowProcessTest, AConnectionFromAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  auto peer = StartPeer();
  const auto socketPath = ce::detail::WindowSocketPath(peer->pid());
  for (const uid_t uid : {uid_t{0}, uid_t{65534}}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (uid != 0 && (setresuid(uid, uid, 0) != 0)) _exit(3);
      setfsuid(0);
      _exit(TalkToWindowSocket(socketPath, ShowNoWindowFrame()).size() == ce::detail::kReplySize ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), uid == 0 ? 0 : 1) << "uid " << uid;
  }
  const HWND window = FindWindowW(u"VeloraPeer", u"Start");
  ASSERT_NE(window, nullptr);
  Close(*peer, window);
}

// A child forked from a process that serves its windows finds a copy of its
// parent's listener whose thread does not run in it: the child serves its
// own windows through a listener of its own, and on its way out leaves its
// parent's listener serving and its socket in place.
TEST_F(WindowProcessTest, AForkedChildServesItsOwnWindowsAndLeavesItsParentsListener) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = CallerProc;
  windowClass.lpszClassName = u"VeloraForking";
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  const HWND parentWindow =
      CreateWindowExW(0, u"VeloraForking", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parentWindow, nullptr);
  ASSERT_EQ(GetWindowRecordError(), static_cast<DWORD>(ERROR_SUCCESS));
  const auto parentSocket = ce::detail::WindowSocketPath(getpid());
  ASSERT_EQ(TalkToWindowSocket(parentSocket, ShowNoWindowFrame()).size(), ce::detail::kReplySize);

  int ready[2];
  int go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    close(go[1]);
    const HWND own = CreateWindowExW(0, u"VeloraForking", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    const char made = own != nullptr && GetWindowRecordError() == ERROR_SUCCESS ? 'y' : 'n';
    if (write(ready[1], &made, 1) != 1) _exit(3);
    char byte = 0;
    if (read(go[0], &byte, 1) < 0) _exit(4);
    // Ends as a program does, through the exit handlers.
    exit(0);
  }
  close(ready[1]);
  close(go[0]);
  char made = 0;
  ASSERT_EQ(read(ready[0], &made, 1), 1);
  EXPECT_EQ(made, 'y');
  const auto childSocket = ce::detail::WindowSocketPath(child);
  ASSERT_FALSE(childSocket.empty());
  EXPECT_NE(childSocket, parentSocket);
  EXPECT_EQ(TalkToWindowSocket(childSocket, ShowNoWindowFrame()).size(), ce::detail::kReplySize)
      << "the child's windows are served";

  close(go[1]);
  int status = 0;
  const bool ended = velora::testing::PollUntil([&] { return waitpid(child, &status, WNOHANG) == child; });
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  close(ready[0]);
  ASSERT_TRUE(ended) << "the child hung on its way out";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(std::filesystem::exists(parentSocket));
  EXPECT_EQ(TalkToWindowSocket(parentSocket, ShowNoWindowFrame()).size(), ce::detail::kReplySize)
      << "the parent's listener still serves";
  DestroyWindow(parentWindow);
  UnregisterClassW(u"VeloraForking", nullptr);
}

}  // namespace

// A handle the peer hands out as a number (as it would through shared
// memory) names its window here too, though this process never looked the
// window up; this process's own windows never take a number of the peer's,
// and only they are this process's own.
TEST_F(WindowProcessTest, AWindowHandleIsTheSameNumberInEveryProcess) {
  auto peer = StartPeer();
  ASSERT_TRUE(peer->WaitForErrorOutput("\n"));
  const std::string out = peer->ErrorOutput();
  ASSERT_EQ(out.rfind("handle ", 0), 0u) << out;
  const HWND handed = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::stoul(out.substr(7))));
  ASSERT_LE(reinterpret_cast<uintptr_t>(handed), uintptr_t{0xFFFFFFFF});
  EXPECT_TRUE(IsWindow(handed));
  EXPECT_TRUE(PostMessageW(handed, kPrint, 7, 513));
  EXPECT_TRUE(peer->WaitForOutput("posted 7 513"));
  EXPECT_EQ(FindWindowW(u"VeloraPeer", u"Start"), handed);

  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = CallerProc;
  windowClass.lpszClassName = u"VeloraOwn";
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  const HWND own = CreateWindowExW(0, u"VeloraOwn", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(own, handed);
  // Which of the two is this process's own is known here, without asking.
  EXPECT_TRUE(ce::IsWindowOfThisProcess(own));
  EXPECT_FALSE(ce::IsWindowOfThisProcess(handed));
  EXPECT_FALSE(ce::IsWindowOfThisProcess(nullptr));
  DestroyWindow(own);
  EXPECT_FALSE(ce::IsWindowOfThisProcess(own));
  UnregisterClassW(u"VeloraOwn", nullptr);
  Close(*peer, handed);
}
