// A flood of connections to a second process's window listener, as a
// hostile program of the same user would open them: the listener serves a
// bounded number at once, holds only the bytes that came, survives threads
// that cannot start, and answers a send once the flood is over.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ce/windows/internal/window_frame.h"
#include "platform/ce/windows/internal/window_link.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProgramPath;

constexpr UINT kAddNumbers = WM_USER + 2;
constexpr size_t kFloodConnections = 300;
// Threads beyond the served connections: one that has ended its connection
// but not yet returned, while the next one starts.
constexpr long kThreadSlack = 8;
constexpr long kMemorySlackKb = 16 * 1024;

// A field of /proc/PID/status in its own unit (kB for memory); none when the
// process is gone.
std::optional<long> StatusField(pid_t pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
  }
  return std::nullopt;
}

// The highest thread count of a process, read over and over until stopped.
class ThreadPeak {
 public:
  explicit ThreadPeak(pid_t pid)
      : reader_([this, pid] {
          while (!stop_) {
            if (const auto threads = StatusField(pid, "Threads")) peak_ = std::max(peak_.load(), *threads);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }) {}
  ~ThreadPeak() { Stop(); }
  ThreadPeak(const ThreadPeak&) = delete;
  ThreadPeak& operator=(const ThreadPeak&) = delete;

  long Stop() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    return peak_;
  }

 private:
  std::atomic<bool> stop_ = false;
  std::atomic<long> peak_ = 0;
  std::thread reader_;
};

// Opens connections without waiting for a full backlog, each sending only a
// request header that declares `declared` body bytes; none of the body follows.
std::vector<int> Flood(const std::filesystem::path& listener, size_t connections, uint32_t declared) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, listener.c_str(), sizeof(address.sun_path) - 1);
  // A send's header as the encoder writes it, its body length (the third
  // little-endian word) made the one declared.
  ce::detail::Request request;
  request.kind = ce::detail::RequestKind::kSend;
  std::vector<uint8_t> header = ce::detail::EncodeRequest(request);
  header.resize(ce::detail::kRequestHeaderSize);
  for (size_t b = 0; b < 4; ++b) header[8 + b] = static_cast<uint8_t>(declared >> (8 * b));
  std::vector<int> open;
  for (size_t i = 0; i < connections; ++i) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) break;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        send(fd, header.data(), header.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(header.size())) {
      // The backlog is full: the listener takes no more for now.
      close(fd);
      continue;
    }
    open.push_back(fd);
  }
  return open;
}

struct FloodCase {
  const char* name;
  uint32_t declared;   // body bytes each connection's header declares
  bool refuseThreads;  // the peer can start no thread while the flood comes
};

void PrintTo(const FloodCase& c, std::ostream* out) { *out << c.name; }

class WindowFloodTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<FloodCase> {};

TEST_P(WindowFloodTest, ThePeerStaysBoundedAndAnswersASendOnceTheFloodEnds) {
  const FloodCase& c = GetParam();
  const std::filesystem::path refuseFlag = device_.path() / "refuse-threads";
  std::vector<std::string> argv = {ProgramPath("test-window-peer"), device_.path().string(), "VeloraPeer", "Start"};
  if (c.refuseThreads) argv.insert(argv.end(), {"--refuse-threads-while", refuseFlag.string()});
  ChildProcess peer(argv);
  if (!peer.WaitForOutput("ready")) {
    const std::string err = peer.Wait().err;
    if (c.refuseThreads && err.find("cannot refuse threads") != std::string::npos) GTEST_SKIP() << err;
    FAIL() << err;
  }
  // Counted before the window is looked up: the look-up starts a thread
  // there that may not have ended yet.
  const long idleThreads = StatusField(peer.pid(), "Threads").value_or(0);
  const HWND window = FindWindowW(u"VeloraPeer", u"Start");
  ASSERT_NE(window, nullptr);
  // Clears the peak of the resident set, so that VmHWM is the flood's own.
  std::ofstream(("/proc/" + std::to_string(peer.pid()) + "/clear_refs").c_str()) << "5";
  const long idleKb = StatusField(peer.pid(), "VmHWM").value_or(0);
  ASSERT_GT(idleKb, 0);

  if (c.refuseThreads) std::ofstream(refuseFlag) << "";
  ThreadPeak peak(peer.pid());
  std::vector<int> flood = Flood(ce::detail::WindowSocketPath(peer.pid()), kFloodConnections, c.declared);
  ASSERT_FALSE(flood.empty());
  if (c.refuseThreads) {
    ASSERT_TRUE(peer.WaitForErrorOutput("Window link: refused a connection from process " + std::to_string(getpid()) +
                                        ": no thread to serve it\n"))
        << peer.ErrorOutput();
    std::filesystem::remove(refuseFlag);
  } else {
    // Every place is taken by a connection that sends nothing more, and the
    // rest wait.
    ASSERT_TRUE(peer.WaitForErrorOutput("Window link: " + std::to_string(ce::detail::kMaxServedConnections) +
                                        " connections are being served; the next wait until one ends\n"))
        << peer.ErrorOutput();
  }

  // Sent while the flood still holds the listener; answered once it ends.
  std::optional<LRESULT> sent;
  std::thread sender([&] { sent = SendMessageW(window, kAddNumbers, 2, 3); });
  for (const int fd : flood) close(fd);
  sender.join();
  const long threadPeak = peak.Stop();

  EXPECT_EQ(sent, 5);
  EXPECT_TRUE(peer.Running());
  EXPECT_LE(threadPeak, idleThreads + ce::detail::kMaxServedConnections + kThreadSlack) << "idle " << idleThreads;
  EXPECT_LE(StatusField(peer.pid(), "VmHWM").value_or(0), idleKb + kMemorySlackKb) << "idle " << idleKb << " kB";
  SendMessageW(window, WM_CLOSE, 0, 0);
  const auto result = peer.Wait();
  EXPECT_EQ(result.exitCode, 0) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Floods, WindowFloodTest,
    ::testing::Values(FloodCase{"StalledConnectionsDeclaringTheLargestBody", ce::detail::kMaxRequestBody, false},
                      FloodCase{"StalledConnectionsDeclaringAFewBytes", 8, false},
                      FloodCase{"ConnectionsWhileNoThreadCanStart", 8, true}),
    [](const ::testing::TestParamInfo<FloodCase>& info) { return info.param.name; });

}  // namespace
