#include "platform/ce/windows/internal/link_exchange.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <thread>

#include "platform/ce/errno_errors.h"
#include "platform/ce/windows/internal/socket_address.h"

namespace ce::detail {
namespace {

// How soon a connection is tried again while the listen backlog is full: a
// listening socket tells nobody that room has come.
constexpr auto kConnectRetry = std::chrono::milliseconds(10);

// What a socket that could not be named tells of its peer. This process's
// own want (of descriptors or memory, or of a short enough name) is said as
// it is, since the peer may well be there; a folder that is gone or barred
// is a peer out of reach, as a socket that is gone is.
DWORD NamingFailure(DWORD error) {
  switch (error) {
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_FILENAME_EXCED_RANGE: return error;
    default: return ERROR_INVALID_HANDLE;
  }
}

// One request on its way to one process, taken a step at a time on a
// non-blocking socket, so that each step can have its deadline.
class PeerExchange {
 public:
  PeerExchange(const std::filesystem::path& socket, std::span<const uint8_t> request)
      : socket_(socket), request_(request) {}
  ~PeerExchange() { CloseSocket(); }
  PeerExchange(const PeerExchange&) = delete;
  PeerExchange& operator=(const PeerExchange&) = delete;

  const std::optional<LinkOutcome>& outcome() const { return outcome_; }

  // Takes every step that needs no waiting; ends the exchange once the
  // deadline of the step it is at has passed.
  void Advance(LinkClock::time_point now, const LinkDeadlines& deadlines) {
    while (!outcome_) {
      if (const auto deadline = Deadline(deadlines); deadline && now >= *deadline) {
        End(ERROR_TIMEOUT);
      } else if (!Step(now, deadlines)) {
        return;
      }
    }
  }

  // What it waits for on its socket; nothing while it waits to try
  // connecting again.
  std::optional<pollfd> Awaited() const {
    if (stage_ == Stage::kConnecting) return std::nullopt;
    return pollfd{fd_, static_cast<short>(stage_ == Stage::kWriting ? POLLOUT : POLLIN), 0};
  }

  // When it must be advanced whatever its socket says; none when only its
  // socket can move it on.
  std::optional<LinkClock::time_point> WakeAt(const LinkDeadlines& deadlines) const {
    const auto deadline = Deadline(deadlines);
    if (stage_ != Stage::kConnecting) return deadline;
    return deadline ? std::min(*deadline, retryAt_) : retryAt_;
  }

 private:
  enum class Stage { kConnecting, kWriting, kReading };

  std::optional<LinkClock::time_point> Deadline(const LinkDeadlines& deadlines) const {
    return stage_ == Stage::kReading ? deadlines.answer : std::optional(deadlines.reach);
  }

  // False when the exchange has to wait before its next step.
  bool Step(LinkClock::time_point now, const LinkDeadlines& deadlines) {
    switch (stage_) {
      case Stage::kConnecting: return Connect(now);
      case Stage::kWriting: return Write(deadlines.answerAwaited);
      case Stage::kReading: return Read();
    }
    return false;
  }

  // A local socket connects at once or not at all: it is queued in the
  // listen backlog, or the backlog is full (EAGAIN), never in progress.
  bool Connect(LinkClock::time_point now) {
    if (now < retryAt_) return false;
    if (fd_ < 0) {
      if (const DWORD error = address_.Name(socket_); error != ERROR_SUCCESS) return End(NamingFailure(error));
      fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      if (fd_ < 0) return End(ErrorFromErrno(errno));
    }
    if (connect(fd_, address_.get(), address_.size()) == 0) {
      stage_ = Stage::kWriting;
      return true;
    }
    switch (errno) {
      case EINTR: return true;
      case EAGAIN: retryAt_ = now + kConnectRetry; return false;
      default: return End(ERROR_INVALID_HANDLE);
    }
  }

  bool Write(bool answerAwaited) {
    const size_t left = request_.size() - written_;
    const ssize_t n = send(fd_, request_.data() + written_, left, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EPIPE || errno == ECONNRESET) && answerAwaited) {
      // A peer that hung up may have answered first: a listener out of
      // descriptors says so and ends the connection before reading it.
      stage_ = Stage::kReading;
      return true;
    }
    if (n < 0) return Retried(errno);
    written_ += static_cast<size_t>(n);
    if (written_ < request_.size()) return true;
    if (!answerAwaited) return End(0);
    stage_ = Stage::kReading;
    return true;
  }

  bool Read() {
    const ssize_t n = recv(fd_, answer_.data() + got_, answer_.size() - got_, MSG_DONTWAIT);
    if (n < 0) return Retried(errno);
    if (n == 0) return End(ERROR_INVALID_HANDLE);
    got_ += static_cast<size_t>(n);
    if (got_ < answer_.size()) return true;
    const auto decoded = DecodeReply(answer_);
    if (!decoded) return End(ERROR_INVALID_HANDLE);
    reply_ = *decoded;
    return End(0);
  }

  // After a socket call failed: true to try it again at once, false to wait
  // for the socket; any other failure ends the exchange.
  bool Retried(int error) {
    if (error == EINTR) return true;
    if (error == EAGAIN || error == EWOULDBLOCK) return false;
    return End(ERROR_INVALID_HANDLE);
  }

  // True: an ended exchange has no step left to wait for.
  bool End(DWORD error) {
    outcome_ = LinkOutcome{error, reply_};
    CloseSocket();
    return true;
  }

  void CloseSocket() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  const std::filesystem::path& socket_;
  SocketAddress address_;
  const std::span<const uint8_t> request_;
  Stage stage_ = Stage::kConnecting;
  int fd_ = -1;
  LinkClock::time_point retryAt_{};
  size_t written_ = 0;
  std::array<uint8_t, kReplySize> answer_{};
  size_t got_ = 0;
  Reply reply_;
  std::optional<LinkOutcome> outcome_;
};

int MillisecondsUntil(std::optional<LinkClock::time_point> at, LinkClock::time_point now) {
  if (!at) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*at - now).count();
  return static_cast<int>(std::clamp<int64_t>(left, 0, INT32_MAX));
}

}  // namespace

LinkOutcome ExchangeWith(const std::filesystem::path& socket, const Request& request, const LinkDeadlines& deadlines) {
  const std::vector<uint8_t> bytes = EncodeRequest(request);
  PeerExchange exchange(socket, bytes);
  for (;;) {
    const auto now = LinkClock::now();
    exchange.Advance(now, deadlines);
    if (exchange.outcome()) return *exchange.outcome();
    // An exchange under way either waits on its socket or has a time to be
    // woken at, so this wait ends.
    auto awaited = exchange.Awaited();
    if (poll(awaited ? &*awaited : nullptr, awaited ? 1 : 0, MillisecondsUntil(exchange.WakeAt(deadlines), now)) < 0 &&
        errno != EINTR) {
      // No memory for the wait, say: the exchange's deadlines still end it.
      std::this_thread::sleep_for(kConnectRetry);
    }
  }
}

}  // namespace ce::detail
