// A flood of connections to a second process's window listener, as a
// hostile program of the same user would open them: the listener serves a
// bounded number at once, holds only the bytes that came, survives threads
// that cannot start and descriptors that run out (waiting, not spinning,
// and telling of each once), and answers a send once the flood is over.
// Senders that give up on a window that never answers, as a program's
// SendMessageTimeout to a hung program does, hang up while the threads
// serving them still wait on the window procedure: they hold no place, so
// that others are served, and those threads stay within a bound of their own.
// A listener that cannot even wait (more sockets to watch than descriptors
// allowed) waits and goes on once it can.
//
// The thread figures are exact: the listener joins the threads of ended
// connections before it starts another, so that one on its way out, however
// slowly a loaded machine lets it go, never counts beside its successor.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/windows/internal/socket_address.h"
#include "platform/ce/windows/internal/window_frame.h"
#include "platform/ce/windows/internal/window_link.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"
#include "tests/support/process_status.h"
#include "tests/support/test_deadline.h"
#include "tests/support/window_socket.h"

namespace {

using ce::detail::kMaxDepartedServings;
using ce::detail::kMaxServedConnections;
using velora::testing::ChildProcess;
using velora::testing::FillWindowLink;
using velora::testing::LiveThreads;
using velora::testing::PollUntil;
using velora::testing::ProgramPath;
using velora::testing::StatusField;
using velora::testing::ThreadPeak;

constexpr UINT kAddNumbers = WM_USER + 2;
constexpr size_t kFloodConnections = 300;
// How long a sender to a window that never answers waits before it gives up.
constexpr UINT kGiveUpMs = 100;
constexpr long kMemorySlackKb = 16 * 1024;

// Opens connections without waiting for a full backlog, each sending only a
// request header that declares `declared` body bytes; none of the body follows.
std::vector<int> Flood(const std::filesystem::path& listener, size_t connections, uint32_t declared) {
  ce::detail::SocketAddress address;
  EXPECT_EQ(address.Name(listener), static_cast<DWORD>(ERROR_SUCCESS));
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
    if (connect(fd, address.get(), address.size()) != 0 ||
        send(fd, header.data(), header.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(header.size())) {
      // The backlog is full: the listener takes no more for now.
      close(fd);
      continue;
    }
    open.push_back(fd);
  }
  return open;
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

const std::string kServedOnTheHeldThread =
    "Window link: no thread can be started; connections are served one at a time on the thread held for them\n";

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
  const long idleThreads = LiveThreads(peer.pid()).value_or(0);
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
    ASSERT_TRUE(peer.WaitForErrorOutput(kServedOnTheHeldThread)) << peer.ErrorOutput();
    std::filesystem::remove(refuseFlag);
  } else {
    // Every place is taken by a connection that sends nothing more, and the
    // rest wait.
    ASSERT_TRUE(peer.WaitForErrorOutput("Window link: " + std::to_string(kMaxServedConnections) +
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
  EXPECT_LE(threadPeak, idleThreads + kMaxServedConnections) << "idle " << idleThreads;
  EXPECT_LE(StatusField(peer.pid(), "VmHWM").value_or(0), idleKb + kMemorySlackKb) << "idle " << idleKb << " kB";
  SendMessageW(window, WM_CLOSE, 0, 0);
  const auto result = peer.Wait();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  if (c.refuseThreads) {
    // One line when serving on the held thread began, however often the
    // backlog's connections waited for it meanwhile; none was refused.
    EXPECT_EQ(Occurrences(result.err, kServedOnTheHeldThread), 1u) << result.err;
    EXPECT_EQ(Occurrences(result.err, "refused"), 0u) << result.err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Floods, WindowFloodTest,
    ::testing::Values(FloodCase{"StalledConnectionsDeclaringTheLargestBody", ce::detail::kMaxRequestBody, false},
                      FloodCase{"StalledConnectionsDeclaringAFewBytes", 8, false},
                      FloodCase{"ConnectionsWhileNoThreadCanStart", 8, true}),
    [](const ::testing::TestParamInfo<FloodCase>& info) { return info.param.name; });

// While the peer can start no thread, senders of other processes (here
// threads of this one, each send a connection of its own) sending at once are
// all answered, one at a time, on the thread its listener holds: one that
// comes while that thread serves another waits its turn.
class WindowHeldThreadTest : public velora::testing::DeviceTest {
 protected:
  static constexpr int kSenders = 4;
  static constexpr int kRounds = 10;  // sends of each, one after another
};

TEST_F(WindowHeldThreadTest, SendersAtOnceAreAllAnsweredWhileNoThreadCanStart) {
  const std::filesystem::path refuseFlag = device_.path() / "refuse-threads";
  ChildProcess peer({ProgramPath("test-window-peer"), device_.path().string(), "VeloraPeer", "Start",
                     "--refuse-threads-while", refuseFlag.string()});
  if (!peer.WaitForOutput("ready")) {
    const std::string err = peer.Wait().err;
    if (err.find("cannot refuse threads") != std::string::npos) GTEST_SKIP() << err;
    FAIL() << err;
  }
  const HWND window = FindWindowW(u"VeloraPeer", u"Start");
  ASSERT_NE(window, nullptr);
  std::ofstream(refuseFlag) << "";

  // What each send answered (wParam + lParam), or why it failed.
  struct Outcome {
    LRESULT sum = 0;
    DWORD error = 0;
  };
  std::vector<std::vector<Outcome>> outcomes(kSenders, std::vector<Outcome>(kRounds));
  std::atomic<int> ready = 0;
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s) {
    senders.emplace_back([&, s] {
      // All start together, so that their sends meet.
      ++ready;
      while (ready < kSenders) std::this_thread::yield();
      for (int r = 0; r < kRounds; ++r) {
        SetLastError(0);
        outcomes[s][r].sum = SendMessageW(window, kAddNumbers, 100 * s, r + 1);
        outcomes[s][r].error = GetLastError();
      }
    });
  }
  for (auto& sender : senders) sender.join();

  for (int s = 0; s < kSenders; ++s) {
    for (int r = 0; r < kRounds; ++r) {
      EXPECT_EQ(outcomes[s][r].sum, 100 * s + r + 1) << "sender " << s << ", round " << r << ": error "
                                                     << outcomes[s][r].error;
    }
  }
  std::filesystem::remove(refuseFlag);
  SendMessageW(window, WM_CLOSE, 0, 0);
  const auto result = peer.Wait();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // They were served on the held thread, which one line tells of.
  EXPECT_EQ(Occurrences(result.err, kServedOnTheHeldThread), 1u) << result.err;
}

// The lowest descriptor number the process has free: as its limit, it can
// open no descriptor more, since a new one takes the lowest number free.
rlim_t FirstFreeDescriptor(pid_t pid) {
  std::set<int> open;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    open.insert(std::stoi(entry.path().filename().string()));
  }
  int free = 0;
  while (open.count(free) != 0) ++free;
  return static_cast<rlim_t>(free);
}

// A peer whose descriptor limit the tests lower from outside.
class WindowFloodWithoutDescriptorsTest : public velora::testing::DeviceTest {
 protected:
  void SetUp() override {
    peer_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{ProgramPath("test-window-peer"), device_.path().string(), "VeloraPeer", "Start"});
    ASSERT_TRUE(peer_->WaitForOutput("ready")) << peer_->Wait().err;
    const long idleThreads = LiveThreads(peer_->pid()).value_or(0);
    window_ = FindWindowW(u"VeloraPeer", u"Start");
    ASSERT_NE(window_, nullptr);
    // The thread that served the look-up is gone before a limit comes: a
    // thread that starts with no descriptor free fails the sanitizers' own
    // checks.
    ASSERT_TRUE(PollUntil([&] { return LiveThreads(peer_->pid()) == idleThreads; }));
    ASSERT_EQ(prlimit(peer_->pid(), RLIMIT_NOFILE, nullptr, &usual_), 0) << std::strerror(errno);
  }

  bool LimitDescriptors(rlim_t limit) {
    const rlimit lowered{limit, usual_.rlim_max};
    return prlimit(peer_->pid(), RLIMIT_NOFILE, &lowered, nullptr) == 0;
  }

  bool RestoreDescriptors() { return prlimit(peer_->pid(), RLIMIT_NOFILE, &usual_, nullptr) == 0; }

  // The peer answers a send, then ends with exit code 0 when told to close;
  // all it wrote on its standard error.
  std::string AnswersThenCloses() {
    DWORD_PTR sum = 0;
    EXPECT_NE(SendMessageTimeoutW(window_, kAddNumbers, 2, 3, SMTO_NORMAL, velora::testing::TestDeadlineMs(), &sum), 0);
    EXPECT_EQ(sum, 5u);
    SendMessageW(window_, WM_CLOSE, 0, 0);
    const auto result = peer_->Wait();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return result.err;
  }

  std::unique_ptr<ChildProcess> peer_;
  HWND window_ = nullptr;
  rlimit usual_{};
};

TEST_F(WindowFloodWithoutDescriptorsTest, AListenerOutOfDescriptorsEndsEachConnectionAtOnceAndAnswersOnceTheyAreFree) {
  // Not one descriptor to spare: every accept fails. (With a few, the flood's
  // first connections would take them, and the threads serving those would
  // start with none left.)
  ASSERT_TRUE(LimitDescriptors(FirstFreeDescriptor(peer_->pid()))) << std::strerror(errno);

  // The sender learns why at once, not when its wait runs out.
  DWORD_PTR sum = 0;
  SetLastError(0);
  EXPECT_EQ(SendMessageTimeoutW(window_, kAddNumbers, 2, 3, SMTO_NORMAL, velora::testing::TestDeadlineMs(), &sum), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_OPEN_FILES));

  // Each connection of a flood is ended: none waits in the backlog.
  std::vector<int> flood = Flood(ce::detail::WindowSocketPath(peer_->pid()), kFloodConnections, 8);
  ASSERT_FALSE(flood.empty());
  for (const int fd : flood) {
    pollfd ended{fd, POLLIN, 0};
    EXPECT_EQ(poll(&ended, 1, static_cast<int>(velora::testing::TestDeadlineMs())), 1);
  }
  // Then the listener sleeps: one that tried accepting again and again
  // would take a whole core.
  const auto measured = std::chrono::seconds(3);
  const auto cpuBefore = velora::testing::CpuTime(peer_->pid());
  const auto wallBefore = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(measured);
  const auto cpuAfter = velora::testing::CpuTime(peer_->pid());
  const auto wall = std::chrono::steady_clock::now() - wallBefore;
  ASSERT_TRUE(cpuBefore && cpuAfter);
  EXPECT_LT(*cpuAfter - *cpuBefore, wall * 3 / 10)
      << (*cpuAfter - *cpuBefore).count() << " ms of CPU in "
      << std::chrono::ceil<std::chrono::milliseconds>(wall).count() << " ms";
  const std::string shedding = "Window link: out of descriptors; connections are ended at once until some are free\n";
  ASSERT_TRUE(peer_->WaitForErrorOutput(shedding)) << peer_->ErrorOutput();

  ASSERT_TRUE(RestoreDescriptors()) << std::strerror(errno);
  for (const int fd : flood) close(fd);
  const std::string said = AnswersThenCloses();
  // One line when shedding began, not one a connection.
  EXPECT_EQ(Occurrences(said, shedding), 1u) << said;
}

TEST_F(WindowFloodWithoutDescriptorsTest, AListenerThatCannotWaitWaitsAndAnswersOnceItCan) {
  // No descriptor at all, fewer than the listener's wait watches sockets:
  // the wait itself fails, and no connection is taken meanwhile. A
  // connection wakes the listener into its next wait.
  ASSERT_TRUE(LimitDescriptors(0)) << std::strerror(errno);
  const std::vector<int> waking = Flood(ce::detail::WindowSocketPath(peer_->pid()), 1, 8);
  ASSERT_FALSE(waking.empty());
  for (const int fd : waking) close(fd);
  const std::string cannotWait =
      "Window link: cannot wait for connections (" + std::string(std::strerror(EINVAL)) + ")";
  ASSERT_TRUE(peer_->WaitForErrorOutput(cannotWait)) << peer_->ErrorOutput();
  // Long enough for a few more tries, each of which fails as the first did.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  ASSERT_TRUE(RestoreDescriptors()) << std::strerror(errno);
  const std::string said = AnswersThenCloses();
  EXPECT_EQ(Occurrences(said, cannotWait), 1u) << said;
}

class DepartedSendersTest : public velora::testing::DeviceTest {
 protected:
  void SetUp() override {
    peer_ = std::make_unique<ChildProcess>(std::vector<std::string>{
        ProgramPath("test-window-peer"), device_.path().string(), "VeloraPeer", "Start", "--no-loop"});
    ASSERT_TRUE(peer_->WaitForOutput("ready")) << peer_->Wait().err;
    idleThreads_ = LiveThreads(peer_->pid()).value_or(0);
    window_ = FindWindowW(u"VeloraPeer", u"Start");
    ASSERT_NE(window_, nullptr);
  }

  // Sends `count` messages at once to the window, which never answers, each
  // given up after kGiveUpMs; how many of them were answered.
  size_t SendAndGiveUp(size_t count) {
    std::atomic<size_t> answered = 0;
    std::vector<std::thread> senders;
    for (size_t i = 0; i < count; ++i) {
      senders.emplace_back([this, &answered] {
        DWORD_PTR result = 0;
        if (SendMessageTimeoutW(window_, kAddNumbers, 2, 3, SMTO_NORMAL, kGiveUpMs, &result) != 0) ++answered;
      });
    }
    for (auto& sender : senders) sender.join();
    return answered;
  }

  long ThreadBound() const { return idleThreads_ + kMaxServedConnections + kMaxDepartedServings; }

  std::unique_ptr<ChildProcess> peer_;
  HWND window_ = nullptr;
  long idleThreads_ = 0;
};

TEST_F(DepartedSendersTest, SendersThatGaveUpLeaveTheirPlacesToTheNext) {
  ThreadPeak peak(peer_->pid());
  EXPECT_EQ(SendAndGiveUp(kMaxServedConnections + 8), 0u);
  // The peer's listener answers this itself, once it has a place for it.
  EXPECT_TRUE(PollUntil([this] { return GetWindowThreadProcessId(window_, nullptr) != 0; })) << peer_->ErrorOutput();
  EXPECT_LE(peak.Stop(), ThreadBound()) << "idle " << idleThreads_;
}

TEST_F(DepartedSendersTest, TheThreadsLeftServingSendersThatGaveUpStayWithinTheirBound) {
  ThreadPeak peak(peer_->pid());
  // Senders that give up come until the listener takes no more: a listener
  // with no bound would take every one of them.
  ASSERT_TRUE(FillWindowLink(*peer_, window_)) << peer_->ErrorOutput();
  EXPECT_LE(peak.Stop(), ThreadBound()) << "idle " << idleThreads_;
  EXPECT_LE(LiveThreads(peer_->pid()).value_or(0), ThreadBound()) << "idle " << idleThreads_;
}

}  // namespace
