/*
 * Helpers that reach another program's window listener through its Unix socket file. They can bind
 * a socket where a listener would be, send raw bytes and collect the reply, and flood a peer's
 * listener with send requests until it refuses connections. StartHungProgram launches a
 * test-window-peer, finds its window by class and title, then hands both to FillWindowLink.
 * Failures are reported as gtest failures rather than thrown.
 */
#include "tests/support/window_socket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "platform/ce/errors.h"
#include "platform/ce/windows/internal/socket_address.h"
#include "platform/ce/windows/internal/window_frame.h"
#include "platform/ce/windows/internal/window_link.h"
#include "tests/support/test_deadline.h"

namespace velora::testing {

// Failures are non-fatal expectations, so execution continues past them. With listening false, the
// socket file stays on disk with no one listening, because closing a bound Unix socket does not
// remove its file.
int BindWindowSocket(const std::filesystem::path& path, bool listening) {
  ce::detail::SocketAddress address;
  EXPECT_EQ(address.Name(path), static_cast<DWORD>(ERROR_SUCCESS));
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(bind(fd, address.get(), address.size()), 0) << path;
  EXPECT_EQ(listen(fd, 4), 0);
  if (listening) return fd;
  close(fd);
  return -1;
}

std::vector<uint8_t> TalkToWindowSocket(const std::filesystem::path& socketPath, const std::vector<uint8_t>& bytes) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ce::detail::SocketAddress address;
  std::vector<uint8_t> answer;
  if (address.Name(socketPath) == ERROR_SUCCESS && connect(fd, address.get(), address.size()) == 0) {
    send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // Ending the write side tells the listener the request is complete. The loop then gathers the
    // reply in 64-byte pieces until recv returns 0 when the listener closes, or a negative value
    // on error.
    shutdown(fd, SHUT_WR);
    uint8_t buffer[64];
    ssize_t n;
    while ((n = recv(fd, buffer, sizeof(buffer), 0)) > 0) answer.insert(answer.end(), buffer, buffer + n);
  }
  close(fd);
  return answer;
}

bool FillWindowLink(ChildProcess& peer, HWND window) {
  // The exact line the peer writes to its error output once every departed serving is taken.
  // Seeing it means the listener now holds connections back.
  const std::string holding = "Window link: " + std::to_string(ce::detail::kMaxDepartedServings) +
                              " threads still serve senders that hung up; the next connections wait until one ends\n";
  ce::detail::Request request;
  request.kind = ce::detail::RequestKind::kSend;
  request.message.window = reinterpret_cast<uintptr_t>(window);
  request.message.message = WM_USER;
  const std::vector<uint8_t> bytes = ce::detail::EncodeRequest(request);
  ce::detail::SocketAddress address;
  if (address.Name(ce::detail::WindowSocketPath(peer.pid())) != ERROR_SUCCESS) return false;
  const auto deadline = std::chrono::steady_clock::now() + TestDeadline();
  // Once the listener holds connections back, the threads serving the
  // senders wait for ever and nothing leaves the backlog any more: a backlog
  // found full after that stays full. One found full before may still drain.
  bool held = false;
  while (std::chrono::steady_clock::now() < deadline) {
    // Non-blocking, so a full backlog makes connect fail at once with EAGAIN instead of waiting. A
    // connect that succeeds sends the request and closes immediately, like a sender that gives up.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const bool connected = connect(fd, address.get(), address.size()) == 0;
    // Saved before send and close can overwrite errno.
    const int error = errno;
    if (connected) send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    close(fd);
    // A connection that got in used up a slot, so the loop tries again without pausing.
    if (connected) continue;
    // Any refusal other than EAGAIN means the listener is gone or the address is wrong, not that
    // the backlog is full.
    if (error != EAGAIN) return false;
    if (held) return true;
    // Waits up to 10 ms for the holding line, which also gives the backlog that long to drain
    // before the next try.
    held = peer.WaitForErrorOutput(holding, std::chrono::milliseconds(10));
  }
  return false;
}

std::unique_ptr<ChildProcess> StartHungProgram(const std::filesystem::path& root, const std::string& className,
                                               const std::string& title) {
  auto hung = std::make_unique<ChildProcess>(
      std::vector<std::string>{ProgramPath("test-window-peer"), root.string(), className, title, "--no-loop"});
  if (!hung->WaitForOutput("ready")) {
    ADD_FAILURE() << "the hung program did not come up: " << hung->ErrorOutput();
    return nullptr;
  }
  // Each byte is widened to one char16_t, so only ASCII class names and titles convert to the
  // right UTF-16 text.
  const std::u16string classText(className.begin(), className.end());
  const std::u16string titleText(title.begin(), title.end());
  const HWND window = FindWindowW(classText.c_str(), titleText.c_str());
  if (window == nullptr || !FillWindowLink(*hung, window)) {
    ADD_FAILURE() << "the hung program's link could not be filled: " << hung->ErrorOutput();
    return nullptr;
  }
  return hung;
}

}  // namespace velora::testing
