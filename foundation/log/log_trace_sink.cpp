#include "foundation/log/log_trace_sink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <bit>
#include <cstring>
#include <system_error>

#include "platform/ce/debug_output.h"
#include "platform/ce/error_words.h"
#include "platform/ce/kernel/thread_room.h"
#include "platform/ce/text.h"

namespace Velora::Log {
namespace {

constexpr int kConnectWaitMs = 60'000;
constexpr int kSendWaitMs = 5'000;

// Resolves IPv4 only. The connect is non-blocking and waited for up to 60 seconds; on success the
// socket goes back to blocking with a 5-second send timeout, bounding how long one send can stall
// the sender thread.
int Connect(const std::string& host, uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  int result = fd < 0 ? -1 : connect(fd, found->ai_addr, found->ai_addrlen);
  freeaddrinfo(found);
  if (fd < 0) return -1;
  if (result != 0 && errno == EINPROGRESS) {
    pollfd wait{fd, POLLOUT, 0};
    int error = 0;
    socklen_t length = sizeof error;
    // The socket being writable after poll only means the attempt ended; SO_ERROR tells whether it
    // succeeded.
    result = (poll(&wait, 1, kConnectWaitMs) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 &&
              error == 0)
                 ? 0
                 : -1;
  }
  if (result != 0) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  timeval timeout{kSendWaitMs / 1000, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  return fd;
}

bool SendAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL makes a closed peer an error return rather than SIGPIPE; partial sends continue
    // from where they stopped.
    const ssize_t sent = send(fd, bytes, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

void AppendInt32(std::string& out, int32_t value) {
  static_assert(std::endian::native == std::endian::little);
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace

TraceSink::TraceSink(const Velora::string& address, uint16_t port) {
  const std::string host = address.length() == 0
                               ? std::string("127.0.0.1")
                               : ce::Utf16ToUtf8(std::u16string_view(address.c_str(), address.length()));
  socket_ = Connect(host, port);
  if (socket_ < 0) return;
  try {
    sender_ = std::thread([this] { Send(); });
  } catch (const std::system_error&) {
    // Without its sender the sink is an unconnected one, and says why.
    const DWORD error = ce::ThreadShortage();
    NKDbgPrintfW(u"The trace socket sends nothing: %s (error %u)\n", ce::ErrorWords(error), error);
    close(socket_);
    socket_ = -1;
  }
}

TraceSink::~TraceSink() {
  {
    ce::MutexLock lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  if (sender_.joinable()) sender_.join();
  if (socket_ >= 0) close(socket_);
}

void TraceSink::Write(boost::posix_time::ptime, int32_t level, Velora::string channel, Velora::string text) {
  // An unconnected sink drops lines without queuing them.
  if (socket_ < 0) return;
  Velora::string line;
  line.format(u"%s - %s", channel, text);
  // Three parts, as the receiver reads them: level, byte length, text.
  std::string record;
  // For level 2 and a 10-unit line the record is 4 bytes holding 2, then 4 bytes holding 20, then
  // the 20 bytes of UTF-16.
  AppendInt32(record, level);
  AppendInt32(record, line.length() * 2);
  record.append(reinterpret_cast<const char*>(line.c_str()), static_cast<size_t>(line.length()) * 2);
  {
    ce::MutexLock lock(mutex_);
    records_.push_back(std::move(record));
  }
  queued_.notify_all();
}

// The records still queued when the sink closes are sent first.
void TraceSink::Send() {
  for (;;) {
    std::string record;
    {
      ce::MutexLock lock(mutex_);
      while (!stopping_ && records_.empty()) queued_.wait(mutex_);
      // The queue is empty here only once stopping_ is set, as the loop above waits otherwise.
      if (records_.empty()) return;
      record = std::move(records_.front());
      records_.pop_front();
    }
    // A failed part skips the rest of its record.
    if (SendAll(socket_, record.data(), 4) && SendAll(socket_, record.data() + 4, 4)) {
      SendAll(socket_, record.data() + 8, record.size() - 8);
    }
  }
}

}  // namespace Velora::Log
