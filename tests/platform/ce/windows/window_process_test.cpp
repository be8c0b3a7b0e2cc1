// Windows of a second, real process on the same device root.
#include <signal.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "platform/ce/windows/internal/window_frame.h"
#include "platform/ce/windows/internal/window_link.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProgramPath;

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

// Connects to a listener and writes raw bytes; answers what came back before
// the listener closed the connection.
std::vector<uint8_t> Talk(const std::filesystem::path& socketPath, const std::vector<uint8_t>& bytes) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
  std::vector<uint8_t> answer;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
    send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    shutdown(fd, SHUT_WR);
    uint8_t buffer[64];
    ssize_t n;
    while ((n = recv(fd, buffer, sizeof(buffer), 0)) > 0) answer.insert(answer.end(), buffer, buffer + n);
  }
  close(fd);
  return answer;
}

std::vector<uint8_t> FindFrame() {
  ce::detail::Request request;
  request.kind = ce::detail::RequestKind::kFind;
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
  auto oversized = FindFrame();
  oversized[8] = 0xFF;
  oversized[9] = 0xFF;
  oversized[10] = 0xFF;
  auto lying = FindFrame();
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
  for (const auto& bytes : garbage) EXPECT_TRUE(Talk(socketPath, bytes).empty()) << bytes.size() << " bytes";
  EXPECT_EQ(Talk(socketPath, FindFrame()).size(), ce::detail::kReplySize) << "a well-formed frame is answered";
  const HWND window = FindWindowW(u"VeloraPeer", u"Start");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(SendMessageW(window, kAdd, 2, 3), 5);
  Close(*peer, window);
}

// While this thread waits for the peer, the peer sends to this thread's
// window; waiting only on the socket would lock both up.
TEST_F(WindowProcessTest, APeerCanSendBackWhileTheSenderWaits) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = CallerProc;
  windowClass.lpszClassName = u"VeloraCaller";
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  const HWND caller = CreateWindowExW(0, u"VeloraCaller", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(caller, nullptr);
  auto peer = StartPeer();
  const HWND window = FindWindowW(u"VeloraPeer", u"Start");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(SendMessageW(window, kCallBack, 6, 7), 42);
  EXPECT_EQ(g_callerThread, std::this_thread::get_id());
  Close(*peer, window);
  DestroyWindow(caller);
  UnregisterClassW(u"VeloraCaller", nullptr);
}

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
      _exit(Talk(socketPath, FindFrame()).size() == ce::detail::kReplySize ? 0 : 1);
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

}  // namespace
