#include "platform/net/curl_http_transport.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/text.h"
#include "platform/net/curl_device_options.h"
#include "platform/net/curl_errors.h"
#include "platform/net/device_net_state.h"
#include "platform/net/http_header_lines.h"

namespace net {
namespace {

// Unread data above this pauses the transfer: enough that a fast server is
// seldom held up by a reader that takes small pieces.
constexpr size_t kPauseAbove = 1024 * 1024;

std::string Latin1(std::u16string_view text) {
  std::string bytes;
  for (const char16_t unit : text) bytes.push_back(static_cast<char>(unit & 0xFF));
  return bytes;
}

// The proxy text as libcurl names a proxy; SOCKS5 resolves names at the proxy.
std::string ProxyUrl(const std::string& proxy) {
  if (proxy.starts_with("socks=")) return "socks4://" + proxy.substr(6);
  if (proxy.starts_with("socks5://")) return "socks5h://" + proxy.substr(9);
  if (proxy.find("://") != std::string::npos) return proxy;
  return "http://" + proxy;
}

enum class Kind { Root, Connection, Request };

struct Notification {
  HttpHandle handle;
  uint32_t notification;
  AsyncResult result;
  HttpStatusCallback callback;
  std::vector<uint8_t> information;
};

// The address as 8-bit text with its zero, as notifications 20 and 21 carry it.
std::vector<uint8_t> AddressText(const curl_sockaddr& address) {
  char text[INET6_ADDRSTRLEN] = {};
  const void* raw = nullptr;
  if (address.family == AF_INET) raw = &reinterpret_cast<const sockaddr_in&>(address.addr).sin_addr;
  if (address.family == AF_INET6) raw = &reinterpret_cast<const sockaddr_in6&>(address.addr).sin6_addr;
  if (raw == nullptr || inet_ntop(address.family, raw, text, sizeof text) == nullptr) text[0] = '\0';
  return std::vector<uint8_t>(text, text + std::strlen(text) + 1);
}

// The text as UTF-16 code units, low byte first, with its zero.
std::vector<uint8_t> WideText(const std::string& text) {
  std::vector<uint8_t> bytes;
  for (const char16_t unit : ce::Utf8ToUtf16(text) + u'\0') {
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return bytes;
}

// `location` resolved against `base`; none when it cannot be.
std::optional<std::string> ResolveLocation(const std::string& base, const std::string& location) {
  CURLU* url = curl_url();
  std::optional<std::string> resolved;
  char* text = nullptr;
  if (curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
      curl_url_set(url, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK &&
      curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK) {
    resolved = text;
  }
  curl_free(text);
  curl_url_cleanup(url);
  return resolved;
}

bool FollowableScheme(const std::string& url) { return url.starts_with("http://") || url.starts_with("https://"); }

// Scheme, host and port alike: the server that the request's credentials
// were given for.
bool SameOrigin(const std::string& a, const std::string& b) {
  const auto origin = [](const std::string& url) {
    CURLU* parsed = curl_url();
    std::string text;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
      for (const CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT}) {
        char* piece = nullptr;
        if (curl_url_get(parsed, part, &piece, CURLU_DEFAULT_PORT) == CURLUE_OK) text += std::string(piece) + "|";
        curl_free(piece);
      }
    }
    curl_url_cleanup(parsed);
    return text;
  };
  return origin(a) == origin(b);
}

using Clock = std::chrono::steady_clock;

// The worker's longest sleep when no request's time-out is nearer.
constexpr std::chrono::milliseconds kLongestPoll{1000};

class CurlHttpTransport;

struct Request {
  CurlHttpTransport* transport = nullptr;
  HttpHandle handle = 0;
  std::string verb;
  std::string url;
  // Where the request is now, and how many redirects took it there.
  std::string currentUrl;
  uint32_t redirects = 0;
  bool redirectRefused = false;  // libcurl fails the request on that hop
  std::vector<uint8_t> serverAddress;
  std::string referrer;
  uint32_t flags = 0;
  uint32_t receiveTimeoutMs = 0;
  // When the server was last heard from, or the request last sent: the
  // receive time-out counts from it. None before the request goes out.
  std::optional<Clock::time_point> heardAt;
  uint32_t answerDeadlineMs = 0;
  // When the whole answer must have come; none before the request starts
  // or without a deadline.
  std::optional<Clock::time_point> answerBy;
  // The verb of the next hop of a redirected POST, which the transport
  // follows itself; empty while none is due.
  std::string nextVerb;
  HeaderLines headers;
  std::vector<uint8_t> body;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  bool sent = false;
  bool connecting = false;  // 20 told
  bool connected = false;   // 21 and 30 told
  bool responseReady = false;
  bool done = false;
  bool paused = false;
  bool resumeQueued = false;  // a Resume command is on its way
  bool pendingRead = false;
  uint32_t error = 0;
  long statusCode = 0;
  HeaderLines response;
  // The data not yet read starts at unreadAt: reads move the offset rather
  // than the bytes after it.
  std::string unread;
  size_t unreadAt = 0;
  size_t Unread() const { return unread.size() - unreadAt; }
};

struct Object {
  Kind kind = Kind::Root;
  HttpHandle parent = 0;
  bool closed = false;
  // A root.
  std::optional<std::string> proxy;
  HttpStatusCallback callback;
  // A connection.
  std::string host;
  uint16_t port = 0;
  std::string user;
  std::string password;
  // A request.
  std::unique_ptr<Request> request;
};

enum class CommandKind { Start, Close, Resume };

// libcurl's global state, set up once for the process by the first transport
// that starts; tried again by the next one while the library cannot be loaded.
bool GlobalCurlReady() {
  static std::mutex settingUp;  // guards ready
  static bool ready = false;
  std::lock_guard lock(settingUp);
  if (!ready) ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

struct Command {
  CommandKind kind;
  std::vector<HttpHandle> handles;  // Close: children first
};

class CurlHttpTransport : public HttpTransport {
 public:
  CurlHttpTransport() = default;

  ~CurlHttpTransport() override {
    if (!worker_.joinable()) return;
    {
      ce::MutexLock lock(mutex_);
      stop_ = true;
    }
    curl_multi_wakeup(multi_);
    worker_.join();
    ce::MutexLock lock(mutex_);
    for (auto& [handle, object] : objects_) {
      if (object.request) Discard(*object.request);
    }
    curl_multi_cleanup(multi_);
    curl_share_cleanup(share_);
  }

  HttpHandle Open(const std::optional<std::u16string>& proxy) override {
    ce::MutexLock lock(mutex_);
    if (!Started()) return 0;
    Object root;
    if (proxy && !proxy->empty()) root.proxy = ProxyUrl(ce::Utf16ToUtf8(*proxy));
    return AddObject(std::move(root));
  }

  bool SetStatusCallback(HttpHandle root, HttpStatusCallback callback) override {
    ce::MutexLock lock(mutex_);
    Object* object = Find(root, Kind::Root);
    if (object == nullptr) return false;
    object->callback = std::move(callback);
    return true;
  }

  HttpHandle Connect(HttpHandle root, std::u16string_view host, uint16_t port, std::u16string_view user,
                     std::u16string_view password) override {
    ce::MutexLock lock(mutex_);
    if (Find(root, Kind::Root) == nullptr || host.empty()) return 0;
    Object connection;
    connection.kind = Kind::Connection;
    connection.parent = root;
    connection.host = ce::Utf16ToUtf8(host);
    connection.port = port;
    connection.user = ce::Utf16ToUtf8(user);
    connection.password = ce::Utf16ToUtf8(password);
    return AddObject(std::move(connection));
  }

  HttpHandle OpenRequest(HttpHandle connection, std::u16string_view verb, std::u16string_view path,
                         std::u16string_view referrer, uint32_t flags) override {
    ce::MutexLock lock(mutex_);
    const Object* server = Find(connection, Kind::Connection);
    if (server == nullptr) return 0;
    auto request = std::make_unique<Request>();
    request->transport = this;
    request->verb = verb.empty() ? "GET" : ce::Utf16ToUtf8(verb);
    const std::string scheme = (flags & kFlagSecure) != 0 ? "https://" : "http://";
    std::string target = ce::Utf16ToUtf8(path);
    if (!target.starts_with("/")) target.insert(0, "/");
    request->url = scheme + server->host + ":" + std::to_string(server->port) + target;
    request->currentUrl = request->url;
    request->referrer = ce::Utf16ToUtf8(referrer);
    request->flags = flags;
    Object object;
    object.kind = Kind::Request;
    object.parent = connection;
    object.request = std::move(request);
    const HttpHandle handle = AddObject(std::move(object));
    objects_[handle].request->handle = handle;
    return handle;
  }

  bool SetReceiveTimeout(HttpHandle request, uint32_t milliseconds) override {
    ce::MutexLock lock(mutex_);
    Request* found = FindRequest(request);
    if (found == nullptr) return false;
    found->receiveTimeoutMs = milliseconds;
    return true;
  }

  bool SetAnswerDeadline(HttpHandle request, uint32_t milliseconds) override {
    ce::MutexLock lock(mutex_);
    Request* found = FindRequest(request);
    if (found == nullptr) return false;
    found->answerDeadlineMs = milliseconds;
    return true;
  }

  bool AddHeaders(HttpHandle request, std::u16string_view headers, uint32_t flags) override {
    ce::MutexLock lock(mutex_);
    Request* found = FindRequest(request);
    if (found == nullptr || found->sent) return false;
    return AddHeaderLines(found->headers, Latin1(headers), (flags & kAddHeaderReplace) != 0);
  }

  uint32_t Send(HttpHandle request, std::span<const uint8_t> body) override {
    {
      ce::MutexLock lock(mutex_);
      Request* found = FindRequest(request);
      if (found == nullptr) return kErrorInvalidHandle;
      if (found->sent) return kErrorInvalidHandle;
      found->sent = true;
      found->body.assign(body.begin(), body.end());
      commands_.push_back(Command{CommandKind::Start, {request}});
    }
    curl_multi_wakeup(multi_);
    return kErrorIoPending;
  }

  uint32_t QueryHeader(HttpHandle request, uint32_t query, uint32_t* bufferBytes, std::u16string* value) override {
    ce::MutexLock lock(mutex_);
    const Request* found = FindRequest(request);
    if (found == nullptr) return kErrorInvalidHandle;
    if (!found->responseReady) return kErrorHeaderNotFound;
    return AnswerHeaderQuery(found->statusCode, found->response, query, bufferBytes, value);
  }

  uint32_t Read(HttpHandle request, uint8_t* buffer, uint32_t size, uint32_t* read) override {
    bool resume = false;
    uint32_t answer = 0;
    {
      ce::MutexLock lock(mutex_);
      *read = 0;
      Request* found = FindRequest(request);
      if (found == nullptr) return kErrorInvalidHandle;
      if (found->Unread() > 0) {
        *read = static_cast<uint32_t>(std::min<size_t>(size, found->Unread()));
        // memcpy: a copy between char and uint8_t is otherwise done a byte at a time.
        std::memcpy(buffer, found->unread.data() + found->unreadAt, *read);
        found->unreadAt += *read;
        if (found->unreadAt == found->unread.size()) {
          found->unread.clear();
          found->unreadAt = 0;
        }
        resume = found->paused && !found->resumeQueued && found->Unread() < kPauseAbove;
        if (resume) {
          found->resumeQueued = true;
          commands_.push_back(Command{CommandKind::Resume, {request}});
        }
      } else if (found->done) {
        answer = found->error;
      } else {
        found->pendingRead = true;
        answer = kErrorIoPending;
      }
    }
    if (resume) curl_multi_wakeup(multi_);
    return answer;
  }

  bool Close(HttpHandle handle) override {
    // Taken before the state: a notification being delivered ends first, and
    // none but 70 is delivered for the handle once this returns.
    std::lock_guard delivering(deliveryMutex_);
    {
      ce::MutexLock lock(mutex_);
      const auto found = objects_.find(handle);
      if (found == objects_.end() || found->second.closed) return false;
      std::vector<HttpHandle> closing;
      CollectTree(handle, &closing);
      for (const HttpHandle each : closing) objects_[each].closed = true;
      commands_.push_back(Command{CommandKind::Close, std::move(closing)});
    }
    curl_multi_wakeup(multi_);
    return true;
  }

  // libcurl's callbacks, on the worker thread with the state's lock held.
  static curl_socket_t OpenSocket(void* data, curlsocktype, curl_sockaddr* address) {
    auto* request = static_cast<Request*>(data);
    request->transport->mutex_.AssertHeld();
    request->serverAddress = AddressText(*address);
    request->transport->TellConnecting(*request);
    return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  }
  static int BeforeRequest(void* data, char*, char*, int, int) {
    auto* request = static_cast<Request*>(data);
    request->transport->mutex_.AssertHeld();
    request->heardAt = Clock::now();
    request->transport->TellConnected(*request);
    return CURL_PREREQFUNC_OK;
  }
  static size_t HeaderLine(char* bytes, size_t, size_t count, void* data) {
    auto* request = static_cast<Request*>(data);
    request->transport->mutex_.AssertHeld();
    request->transport->TakeHeaderLine(*request, std::string_view(bytes, count));
    return count;
  }
  static size_t BodyBytes(char* bytes, size_t, size_t count, void* data) {
    auto* request = static_cast<Request*>(data);
    request->transport->mutex_.AssertHeld();
    return request->transport->TakeBody(*request, std::string_view(bytes, count));
  }

 private:
  // libcurl and the worker are started by the first root handle, so that a
  // process that never sends a request never loads the library. Every other
  // handle lives under a root, so every other call finds them started.
  bool Started() REQUIRES(mutex_) {
    if (worker_.joinable()) return true;
    if (!GlobalCurlReady()) return false;
    multi_ = curl_multi_init();
    share_ = curl_share_init();
    if (multi_ == nullptr || share_ == nullptr) {
      if (multi_ != nullptr) curl_multi_cleanup(multi_);
      if (share_ != nullptr) curl_share_cleanup(share_);
      multi_ = nullptr;
      share_ = nullptr;
      return false;
    }
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    try {
      worker_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      // No thread to be had: the request fails as without libcurl.
      curl_multi_cleanup(multi_);
      curl_share_cleanup(share_);
      multi_ = nullptr;
      share_ = nullptr;
      return false;
    }
    return true;
  }

  HttpHandle AddObject(Object object) REQUIRES(mutex_) {
    const HttpHandle handle = nextHandle_++;
    objects_.emplace(handle, std::move(object));
    return handle;
  }

  Object* Find(HttpHandle handle, Kind kind) REQUIRES(mutex_) {
    const auto found = objects_.find(handle);
    if (found == objects_.end() || found->second.closed || found->second.kind != kind) return nullptr;
    return &found->second;
  }

  Request* FindRequest(HttpHandle handle) REQUIRES(mutex_) {
    Object* object = Find(handle, Kind::Request);
    return object == nullptr ? nullptr : object->request.get();
  }

  // The handle and everything under it, children first.
  void CollectTree(HttpHandle handle, std::vector<HttpHandle>* out) REQUIRES(mutex_) {
    for (const auto& [child, object] : objects_) {
      if (object.parent == handle && !object.closed) CollectTree(child, out);
    }
    out->push_back(handle);
  }

  HttpStatusCallback CallbackOf(HttpHandle handle) REQUIRES(mutex_) {
    while (handle != 0) {
      const auto found = objects_.find(handle);
      if (found == objects_.end()) return {};
      if (found->second.kind == Kind::Root) return found->second.callback;
      handle = found->second.parent;
    }
    return {};
  }

  void Tell(const Request& request, uint32_t notification, AsyncResult result = {},
            std::vector<uint8_t> information = {}) REQUIRES(mutex_) {
    pending_.push_back(
        Notification{request.handle, notification, result, CallbackOf(request.handle), std::move(information)});
  }

  void TellConnecting(Request& request) REQUIRES(mutex_) {
    if (request.connecting) return;
    request.connecting = true;
    Tell(request, kNotifyConnectingToServer, {}, request.serverAddress);
  }

  void TellConnected(Request& request) REQUIRES(mutex_) {
    TellConnecting(request);
    if (request.connected) return;
    request.connected = true;
    Tell(request, kNotifyConnectedToServer, {}, request.serverAddress);
    Tell(request, kNotifySendingRequest);
  }

  void TakeHeaderLine(Request& request, std::string_view line) REQUIRES(mutex_) {
    request.heardAt = Clock::now();
    if (request.responseReady) return;
    if (line.starts_with("HTTP/")) {
      request.response.clear();
      const size_t space = line.find(' ');
      request.statusCode = space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1)).c_str());
      return;
    }
    if (line == "\r\n" || line == "\n") {
      // The end of a response's headers: an interim one, or a redirect that
      // is followed, is not the response.
      const std::optional<std::string> location = FindHeader(request.response, "Location");
      const bool followed =
          FollowsRedirects(request) && request.statusCode >= 300 && request.statusCode < 400 && location.has_value();
      if (followed) TellRedirect(request, *location);
      if (request.statusCode < 200 || followed) return;
      request.responseReady = true;
      Tell(request, kNotifyRequestComplete, AsyncResult{1, 0});
      return;
    }
    if (auto header = ParseHeaderLine(line)) request.response.push_back(std::move(*header));
  }

  size_t TakeBody(Request& request, std::string_view bytes) REQUIRES(mutex_) {
    request.heardAt = Clock::now();
    // The bodies of redirects that are followed are nobody's.
    if (!request.responseReady) return bytes.size();
    if (request.Unread() >= kPauseAbove) {
      request.paused = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    // Compacted only once the read part outweighs the rest, so that each
    // byte is moved a bounded number of times.
    if (request.unreadAt * 2 >= request.unread.size()) {
      request.unread.erase(0, request.unreadAt);
      request.unreadAt = 0;
    }
    request.unread.append(bytes);
    if (request.pendingRead) {
      request.pendingRead = false;
      Tell(request, kNotifyRequestComplete, AsyncResult{1, 0});
    }
    return bytes.size();
  }

  // Told only for a hop that libcurl will take: it fails the request
  // instead on a hop too many or to another scheme.
  void TellRedirect(Request& request, const std::string& location) REQUIRES(mutex_) {
    ++request.redirects;
    const std::optional<std::string> next = ResolveLocation(request.currentUrl, location);
    if (!next || !FollowableScheme(*next) || request.redirects > kMaxRedirects) {
      request.redirectRefused = true;
      return;
    }
    request.currentUrl = *next;
    if (!CurlFollows(request)) {
      const bool becomesGet = request.statusCode == 301 || request.statusCode == 302 || request.statusCode == 303;
      request.nextVerb = becomesGet ? "GET" : request.verb;
    }
    Tell(request, kNotifyRedirect, {}, WideText(*next));
  }

  static bool FollowsRedirects(const Request& request) {
    return CurlFollows(request) || (request.verb == "POST" && (request.flags & kFlagFollowPostRedirect) != 0);
  }

  // libcurl follows the redirects of a GET and a HEAD itself. Those of a
  // POST the transport follows hop by hop: libcurl would send the POST's
  // body headers along with a GET that has no body, and a server that waits
  // for the body announced would never answer.
  static bool CurlFollows(const Request& request) { return request.verb == "GET" || request.verb == "HEAD"; }

  static void FollowInCurl(CURL* easy, uint32_t redirectsLeft) {
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(redirectsLeft));
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  }

  // Only what the program adds: no form type for a body, no waiting for
  // a "continue".
  static void SetHeaderList(Request& request) {
    curl_slist* list = curl_slist_append(nullptr, "Content-Type:");
    list = curl_slist_append(list, "Expect:");
    for (const auto& [name, value] : request.headers) list = curl_slist_append(list, (name + ": " + value).c_str());
    curl_easy_setopt(request.easy, CURLOPT_HTTPHEADER, list);
    curl_slist_free_all(request.headerList);
    request.headerList = list;
  }

  // The next hop of a redirected POST, on the same handle between two
  // transfers: after 301, 302 and 303 a GET without the body and the headers
  // that describe it, which libcurl then follows on; after the others the
  // same POST again. Credentials go to the first server only.
  void NextHop(Request& request) REQUIRES(mutex_) {
    CURL* easy = request.easy;
    curl_easy_setopt(easy, CURLOPT_URL, request.currentUrl.c_str());
    if (!SameOrigin(request.url, request.currentUrl)) {
      curl_easy_setopt(easy, CURLOPT_USERNAME, nullptr);
      curl_easy_setopt(easy, CURLOPT_PASSWORD, nullptr);
    }
    if (request.nextVerb == "GET") {
      request.verb = "GET";
      RemoveBodyHeaders(request.headers);
      SetHeaderList(request);
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
      FollowInCurl(easy, kMaxRedirects - request.redirects);
    }
    request.nextVerb.clear();
    request.heardAt.reset();
    curl_multi_add_handle(multi_, easy);
  }

  void Start(Request& request) REQUIRES(mutex_) {
    // Counted from here across every hop, as the program waits for the answer.
    if (request.answerDeadlineMs > 0) {
      request.answerBy = Clock::now() + std::chrono::milliseconds(request.answerDeadlineMs);
    }
    CURL* easy = curl_easy_init();
    request.easy = easy;
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &request);
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    SetDeviceTransferOptions(easy);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &CurlHttpTransport::OpenSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &request);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &CurlHttpTransport::BeforeRequest);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, &request);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlHttpTransport::HeaderLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &request);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlHttpTransport::BodyBytes);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &request);
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    const Object& connection = objects_[objects_[request.handle].parent];
    const Object& root = objects_[connection.parent];
    if (root.proxy) curl_easy_setopt(easy, CURLOPT_PROXY, root.proxy->c_str());
    if (!connection.user.empty()) curl_easy_setopt(easy, CURLOPT_USERNAME, connection.user.c_str());
    if (!connection.password.empty()) curl_easy_setopt(easy, CURLOPT_PASSWORD, connection.password.c_str());
    if ((request.flags & kFlagNoCookies) == 0) {
      curl_easy_setopt(easy, CURLOPT_SHARE, share_);
      curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    }
    if (CurlFollows(request)) FollowInCurl(easy, kMaxRedirects);
    if (request.verb == "HEAD") {
      curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (request.verb != "GET" || !request.body.empty()) {
      // A POST is libcurl's own, so that a redirect turns it into a GET as
      // the phone's would; a named verb would be kept on every hop.
      if (request.verb != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.verb.c_str());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
      // Never null: libcurl would read the body from standard input then.
      static const char kNoBody[] = "";
      curl_easy_setopt(easy,
                       CURLOPT_POSTFIELDS,
                       request.body.empty() ? kNoBody : reinterpret_cast<const char*>(request.body.data()));
    }
    // Connecting is bounded by libcurl; the silence of a server once the
    // request is out, and the answer's deadline, by ExpireOverdue, for every
    // verb.
    if (request.receiveTimeoutMs > 0) {
      curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.receiveTimeoutMs));
    }
    if (!request.referrer.empty()) curl_easy_setopt(easy, CURLOPT_REFERER, request.referrer.c_str());
    SetHeaderList(request);
    curl_multi_add_handle(multi_, easy);
  }

  void Finish(Request& request, CURLcode code) REQUIRES(mutex_) {
    curl_multi_remove_handle(multi_, request.easy);
    if (code == CURLE_OK && !request.nextVerb.empty()) {
      NextHop(request);
      return;
    }
    request.done = true;
    // libcurl fails a hop it refuses itself; one of a POST's, the transport.
    const bool refused = request.redirectRefused && (code != CURLE_OK || !CurlFollows(request));
    request.error = refused ? kErrorRedirectFailed : HttpErrorOf(code);
    const uint32_t result = code == CURLE_OK && !refused ? 1u : 0u;
    if (ClosedEarly(code)) {
      Tell(request, kNotifyClosingConnection);
      Tell(request, kNotifyConnectionClosed);
    }
    if (!request.responseReady) {
      request.responseReady = result == 1;
      Tell(request, kNotifyRequestComplete, AsyncResult{result, request.error});
    } else if (request.pendingRead) {
      request.pendingRead = false;
      Tell(request, kNotifyRequestComplete, AsyncResult{result, request.error});
    }
  }

  // A request under way that waits on its server, with a receive time-out.
  // One paused for its reader is waiting on the program, not the server.
  static bool WaitsOnServer(const Request& request) {
    return !request.paused && request.receiveTimeoutMs > 0 && request.heardAt.has_value();
  }
  // When the request is overdue: the server's silence, or an answer that has
  // not ended by its deadline, paused or not; none while neither applies.
  static std::optional<Clock::time_point> DueAt(const Request& request) {
    if (request.easy == nullptr || request.done) return std::nullopt;
    std::optional<Clock::time_point> due = request.answerBy;
    if (WaitsOnServer(request)) {
      const Clock::time_point silent = *request.heardAt + std::chrono::milliseconds(request.receiveTimeoutMs);
      due = due ? std::min(*due, silent) : silent;
    }
    return due;
  }

  // Fails each request whose server has said nothing for its receive
  // time-out (libcurl's own speed check counts the bytes sent too, so that a
  // POST's body would keep a silent server's request alive), or whose answer
  // has not ended by its deadline; answers how long the worker may sleep
  // before the next one is due.
  std::chrono::milliseconds ExpireOverdue() REQUIRES(mutex_) {
    const Clock::time_point now = Clock::now();
    std::chrono::milliseconds sleep = kLongestPoll;
    for (auto& [handle, object] : objects_) {
      if (object.closed || !object.request) continue;
      Request& request = *object.request;
      const std::optional<Clock::time_point> due = DueAt(request);
      if (!due) continue;
      if (*due <= now) {
        Finish(request, CURLE_OPERATION_TIMEDOUT);
        continue;
      }
      sleep = std::min(sleep, std::chrono::ceil<std::chrono::milliseconds>(*due - now));
    }
    return sleep;
  }

  void Discard(Request& request) {
    if (request.easy != nullptr) {
      curl_multi_remove_handle(multi_, request.easy);
      curl_easy_cleanup(request.easy);
      request.easy = nullptr;
    }
    curl_slist_free_all(request.headerList);
    request.headerList = nullptr;
  }

  void RunCommands() REQUIRES(mutex_) {
    std::deque<Command> commands;
    commands.swap(commands_);
    for (const Command& command : commands) {
      switch (command.kind) {
        case CommandKind::Start:
          if (Request* request = FindRequest(command.handles.front())) Start(*request);
          break;
        case CommandKind::Resume:
          if (Request* request = FindRequest(command.handles.front()); request != nullptr && request->paused) {
            request->paused = false;
            request->resumeQueued = false;
            // The pause was the reader's: the server's silence counts anew.
            request->heardAt = Clock::now();
            curl_easy_pause(request->easy, CURLPAUSE_CONT);
          }
          break;
        case CommandKind::Close:
          for (const HttpHandle handle : command.handles) {
            const auto found = objects_.find(handle);
            if (found == objects_.end()) continue;
            HttpStatusCallback callback = CallbackOf(handle);
            if (found->second.request) Discard(*found->second.request);
            pending_.push_back(Notification{handle, kNotifyHandleClosing, {}, std::move(callback), {}});
          }
          // Erased once every 70 has found its callback.
          for (const HttpHandle handle : command.handles) objects_.erase(handle);
          break;
      }
    }
  }

  void CollectFinished() REQUIRES(mutex_) {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      Request* request = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &request);
      if (request != nullptr) Finish(*request, message->data.result);
    }
  }

  bool Live(HttpHandle handle) {
    ce::MutexLock lock(mutex_);
    const auto found = objects_.find(handle);
    return found != objects_.end() && !found->second.closed;
  }

  void Deliver(std::vector<Notification>& notifications) {
    for (Notification& each : notifications) {
      std::lock_guard delivering(deliveryMutex_);
      if (!each.callback) continue;
      if (each.notification != kNotifyHandleClosing && !Live(each.handle)) continue;
      each.callback(each.handle, each.notification, each.result, each.information);
    }
  }

  void Run() {
    std::vector<Notification> notifications;
    for (;;) {
      std::chrono::milliseconds sleep = kLongestPoll;
      {
        ce::MutexLock lock(mutex_);
        if (stop_) return;
        RunCommands();
        int running = 0;
        curl_multi_perform(multi_, &running);
        CollectFinished();
        sleep = ExpireOverdue();
        notifications.swap(pending_);
      }
      Deliver(notifications);
      notifications.clear();
      curl_multi_poll(multi_, nullptr, 0, static_cast<int>(sleep.count()), nullptr);
    }
  }

  // Set by the first root handle, under the state's lock, and kept.
  CURLM* multi_ = nullptr;
  CURLSH* share_ = nullptr;
  // Every handle, the commands for the worker, the notifications it has yet
  // to deliver and the stop request; held by the worker while libcurl runs,
  // never while a notification is delivered.
  ce::Mutex mutex_;
  std::map<HttpHandle, Object> objects_ GUARDED_BY(mutex_);
  HttpHandle nextHandle_ GUARDED_BY(mutex_) = 1;
  std::deque<Command> commands_ GUARDED_BY(mutex_);
  std::vector<Notification> pending_ GUARDED_BY(mutex_);
  bool stop_ GUARDED_BY(mutex_) = false;
  // Held while one notification is delivered and while a handle is closed;
  // recursive, since a callback may close a handle.
  std::recursive_mutex deliveryMutex_;
  std::thread worker_;
};

}  // namespace

std::unique_ptr<HttpTransport> MakeCurlHttpTransport() { return std::make_unique<CurlHttpTransport>(); }

HttpTransport& ProcessHttpTransport() {
  // Destroyed at exit, which joins its thread.
  static const std::unique_ptr<HttpTransport> transport = MakeCurlHttpTransport();
  return *transport;
}

}  // namespace net
