// A blocking HTTP client for worker threads, as a worker that calls the
// phone's synchronous HTTP interface uses it: one session per server keeps
// its connection open from one request to the next, a request sends and
// waits within its time-outs, and the reply is the status and at most a
// given number of body bytes (the transfer stops once they are there).
// Between sending and reading, the caller may look at the status and end
// the request without reading its body. Requests of one session are served
// one at a time, whichever thread sends them; sessions are independent of
// each other.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

typedef void CURL;

namespace net {

struct SyncHttpTimeouts {
  std::chrono::milliseconds connect{10000};
  std::chrono::milliseconds whole{30000};  // from sending to the last byte kept
};

// The steps of a request, in order; a reply's error came in the last one
// it reached.
enum class SyncHttpStep {
  Open,  // making the request ready to send
  Send,  // sending it, up to the response's status line and headers
  Read,  // reading the body
};

struct SyncHttpReply {
  uint32_t error = 0;  // 0, or the HTTP interface's error (http_transport.h)
  SyncHttpStep reached = SyncHttpStep::Open;
  bool stopped = false;  // the caller ended the request once its headers came
  uint32_t status = 0;   // the response's status code once its headers came
  std::string body;      // at most the bytes asked for
};

// Called on the sending thread once the response's headers have come, with
// its status; false ends the request there, its body unread.
using SyncHttpHeadersStep = std::function<bool(uint32_t status)>;

class SyncHttpSession {
 public:
  // `origin` is "http://host:port" or "https://host:port".
  SyncHttpSession(std::string origin, SyncHttpTimeouts timeouts);
  // A session that has its handle; none when the handle cannot be made
  // (memory has run out).
  static std::unique_ptr<SyncHttpSession> Open(std::string origin, SyncHttpTimeouts timeouts);
  ~SyncHttpSession();
  SyncHttpSession(const SyncHttpSession&) = delete;
  SyncHttpSession& operator=(const SyncHttpSession&) = delete;

  // A GET of the path (with its query) on the origin; never cached, no
  // cookies, certificates verified.
  SyncHttpReply Get(std::string_view pathAndQuery, size_t maxBody, const SyncHttpHeadersStep& headers = {});

 private:
  const std::string origin_;
  const SyncHttpTimeouts timeouts_;
  // The connection handle, reused by every request; one request at a time.
  std::mutex mutex_;
  CURL* easy_;
};

}  // namespace net
