// The phone's asynchronous HTTP interface, shaped as its programs call it:
// a root handle (direct or through a named proxy) with a status callback,
// connection handles to a server under it and request handles under those.
// Sending, reading and the end of a request are told by notifications on
// the transport's own thread:
//   20 connecting to the server, 21 connected (both with the server's
//       address as 8-bit text with its zero), 30 sending the request,
//   50 and 51 the server closing the connection early,
//   70 the handle closing (the last thing a closed handle hears),
//   100 the request complete {result, error}: once when the response's
//       headers are there (or the request failed), and again after each read
//       that answered "pending", when data or the end is there,
//   110 a redirect being followed, with the new absolute address as UTF-16
//       text with its zero, once per hop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace net {

using HttpHandle = uint32_t;  // 0: none

constexpr uint32_t kNotifyConnectingToServer = 20;
constexpr uint32_t kNotifyConnectedToServer = 21;
constexpr uint32_t kNotifySendingRequest = 30;
constexpr uint32_t kNotifyReceivingResponse = 40;  // the phone's; this transport never tells it
constexpr uint32_t kNotifyClosingConnection = 50;
constexpr uint32_t kNotifyConnectionClosed = 51;
constexpr uint32_t kNotifyHandleClosing = 70;
constexpr uint32_t kNotifyRequestComplete = 100;
constexpr uint32_t kNotifyRedirect = 110;

// Answers and errors.
constexpr uint32_t kErrorInvalidHandle = 6;
constexpr uint32_t kErrorInsufficientBuffer = 122;
constexpr uint32_t kErrorIoPending = 997;
constexpr uint32_t kErrorTimeout = 12002;
constexpr uint32_t kErrorNameNotResolved = 12007;
constexpr uint32_t kErrorCannotConnect = 12029;
constexpr uint32_t kErrorConnectionAborted = 12030;
constexpr uint32_t kErrorConnectionReset = 12031;
constexpr uint32_t kErrorInvalidCa = 12045;
constexpr uint32_t kErrorHeaderNotFound = 12150;
constexpr uint32_t kErrorInvalidServerResponse = 12152;
constexpr uint32_t kErrorRedirectFailed = 12156;

// At most this many redirects are followed for one request; a redirect to
// a scheme other than http or https is not followed. Either fails it with
// kErrorRedirectFailed.
constexpr uint32_t kMaxRedirects = 10;

// Request flags. kFlagFollowPostRedirect is this transport's own: a POST
// follows redirects too, going on as a GET after 301, 302 and 303, without
// the body and the headers that describe it.
constexpr uint32_t kFlagFollowPostRedirect = 0x00000001;
constexpr uint32_t kFlagNoUi = 0x00000200;
constexpr uint32_t kFlagNoCookies = 0x00080000;
constexpr uint32_t kFlagKeepConnection = 0x00400000;
constexpr uint32_t kFlagSecure = 0x00800000;
constexpr uint32_t kFlagNoCacheWrite = 0x04000000;

// Header flags: add, replacing a header of the same name.
constexpr uint32_t kAddHeaderAdd = 0x20000000;
constexpr uint32_t kAddHeaderReplace = 0x80000000;

// Header queries.
constexpr uint32_t kQueryContentType = 1;
constexpr uint32_t kQueryContentDescription = 4;
constexpr uint32_t kQueryContentLength = 5;
constexpr uint32_t kQueryLastModified = 11;
constexpr uint32_t kQueryStatusCode = 19;
constexpr uint32_t kQueryContentEncoding = 29;
constexpr uint32_t kQuerySetCookie = 43;
constexpr uint32_t kQueryContentRange = 53;
constexpr uint32_t kQueryETag = 54;

struct AsyncResult {
  uint32_t result = 0;  // 1 done, 0 failed
  uint32_t error = 0;
  bool operator==(const AsyncResult&) const = default;
};

// The handle is the request's for 20 to 110, the closed one's for 70;
// `information` is empty but for 20, 21 and 110.
using HttpStatusCallback = std::function<void(HttpHandle handle, uint32_t notification, AsyncResult result,
                                              std::span<const uint8_t> information)>;

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;

  // Direct without a proxy; otherwise "host:port" or "http://host:port"
  // for an HTTP proxy, "socks=host:port" or "socks4://host:port" for SOCKS4,
  // "socks5://host:port" for SOCKS5.
  virtual HttpHandle Open(const std::optional<std::u16string>& proxy) = 0;
  virtual bool SetStatusCallback(HttpHandle root, HttpStatusCallback callback) = 0;
  virtual HttpHandle Connect(HttpHandle root, std::u16string_view host, uint16_t port, std::u16string_view user,
                             std::u16string_view password) = 0;
  // `path` may carry a query. Redirects are followed for GET and HEAD, and
  // for POST with kFlagFollowPostRedirect.
  virtual HttpHandle OpenRequest(HttpHandle connection, std::u16string_view verb, std::u16string_view path,
                                 std::u16string_view referrer, uint32_t flags) = 0;
  // A request of any verb gives up when, once it is sent, no data arrives
  // for this long.
  virtual bool SetReceiveTimeout(HttpHandle request, uint32_t milliseconds) = 0;
  // A request gives up (kErrorTimeout) when its whole answer, redirects
  // and body included, has not come this long after it was sent, however
  // steadily the server sends; 0 sets no such bound.
  virtual bool SetAnswerDeadline(HttpHandle request, uint32_t milliseconds) = 0;
  // "Name: value\r\n" lines; with kAddHeaderReplace a header of the same
  // name (ignoring case) is replaced.
  virtual bool AddHeaders(HttpHandle request, std::u16string_view headers, uint32_t flags) = 0;
  // kErrorIoPending once the request is under way (its outcome is
  // notification 100), or an error.
  virtual uint32_t Send(HttpHandle request, std::span<const uint8_t> body) = 0;
  // 0 with the value (the status code as text); kErrorHeaderNotFound;
  // kErrorInsufficientBuffer with `bufferBytes` raised to the bytes needed
  // (UTF-16 with its terminator) when the value does not fit.
  virtual uint32_t QueryHeader(HttpHandle request, uint32_t query, uint32_t* bufferBytes, std::u16string* value) = 0;
  // 0 with up to `size` bytes, 0 bytes at the end of the body;
  // kErrorIoPending when nothing is there yet (notification 100 follows);
  // or the error that ended the request.
  virtual uint32_t Read(HttpHandle request, uint8_t* buffer, uint32_t size, uint32_t* read) = 0;
  // The handle and every handle under it hear 70 and nothing after.
  virtual bool Close(HttpHandle handle) = 0;
};

// The process's transport over libcurl, made on first use; its thread is
// joined when the process exits. libcurl is loaded, and the thread started,
// by the first Open; while the library cannot be loaded, Open answers 0.
HttpTransport& ProcessHttpTransport();

}  // namespace net
