/*
 * Fakes an HTTP transport with a tree of handles: roots from Open, connections under them,
 * requests under those, all in one map under mutex_. Send and Read only change a request's state
 * and queue notifications. Run, on the fake's own thread, delivers them one at a time to the
 * root's callback with mutex_ released. deliveryMutex_ is held around each delivery and around
 * Close, so a close waits out a callback in progress. Handle numbers start at 1 and only grow, and
 * 0 answers an unknown parent.
 */
#include "tests/support/net/fake_http_transport.h"

#include <algorithm>

#include "platform/ce/text.h"

namespace velora::testing {
namespace {

// A default response carrying kErrorCannotConnect, which Send gives every URL the test did not
// script.
FakeHttpTransport::Response Unreachable() {
  FakeHttpTransport::Response response;
  response.error = net::kErrorCannotConnect;
  return response;
}

}  // namespace

FakeHttpTransport::FakeHttpTransport() : thread_([this] { Run(); }) {}

// Notifications still queued are not delivered, because Run returns as soon as it sees stop_.
FakeHttpTransport::~FakeHttpTransport() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void FakeHttpTransport::Script(const std::string& url, Response response) {
  std::lock_guard lock(mutex_);
  script_[url] = std::move(response);
}

std::vector<FakeHttpTransport::Sent> FakeHttpTransport::SentRequests() {
  std::lock_guard lock(mutex_);
  return sent_;
}

net::HttpHandle FakeHttpTransport::Open(const std::optional<std::u16string>& proxy) {
  std::lock_guard lock(mutex_);
  Handle root;
  root.proxy = proxy;
  handles_[nextHandle_] = std::move(root);
  return nextHandle_++;
}

bool FakeHttpTransport::SetStatusCallback(net::HttpHandle root, net::HttpStatusCallback callback) {
  std::lock_guard lock(mutex_);
  const auto found = handles_.find(root);
  if (found == handles_.end()) return false;
  found->second.callback = std::move(callback);
  return true;
}

size_t FakeHttpTransport::OpenHandles() {
  std::lock_guard lock(mutex_);
  // Closed handles whose 70 has not been delivered yet are no longer counted.
  return static_cast<size_t>(std::ranges::count_if(handles_, [](const auto& each) { return !each.second.closed; }));
}

net::HttpHandle FakeHttpTransport::Connect(net::HttpHandle root, std::u16string_view host, uint16_t port,
                                           std::u16string_view, std::u16string_view) {
  std::lock_guard lock(mutex_);
  if (!handles_.contains(root)) return 0;
  Handle connection;
  connection.parent = root;
  connection.server = ce::Utf16ToUtf8(host) + ":" + std::to_string(port);
  handles_[nextHandle_] = std::move(connection);
  return nextHandle_++;
}

net::HttpHandle FakeHttpTransport::OpenRequest(net::HttpHandle connection, std::u16string_view verb,
                                               std::u16string_view path, std::u16string_view, uint32_t flags) {
  std::lock_guard lock(mutex_);
  const auto server = handles_.find(connection);
  if (server == handles_.end()) return 0;
  Handle request;
  request.parent = connection;
  // The proxy is the one given to Open for the root above this connection.
  request.sent.proxy = handles_[server->second.parent].proxy;
  request.sent.verb = verb.empty() ? "GET" : ce::Utf16ToUtf8(verb);
  request.sent.url =
      ((flags & net::kFlagSecure) != 0 ? "https://" : "http://") + server->second.server + ce::Utf16ToUtf8(path);
  request.sent.flags = flags;
  handles_[nextHandle_] = std::move(request);
  return nextHandle_++;
}

bool FakeHttpTransport::SetReceiveTimeout(net::HttpHandle request, uint32_t milliseconds) {
  std::lock_guard lock(mutex_);
  const auto found = handles_.find(request);
  if (found == handles_.end()) return false;
  found->second.sent.receiveTimeoutMs = milliseconds;
  return true;
}

bool FakeHttpTransport::SetAnswerDeadline(net::HttpHandle request, uint32_t milliseconds) {
  std::lock_guard lock(mutex_);
  const auto found = handles_.find(request);
  if (found == handles_.end()) return false;
  found->second.sent.answerDeadlineMs = milliseconds;
  return true;
}

bool FakeHttpTransport::AddHeaders(net::HttpHandle request, std::u16string_view headers, uint32_t flags) {
  std::lock_guard lock(mutex_);
  const auto found = handles_.find(request);
  if (found == handles_.end()) return false;
  return net::AddHeaderLines(
      found->second.sent.headers, ce::Utf16ToUtf8(headers), (flags & net::kAddHeaderReplace) != 0);
}

uint32_t FakeHttpTransport::Send(net::HttpHandle request, std::span<const uint8_t> body) {
  std::lock_guard lock(mutex_);
  const auto found = handles_.find(request);
  if (found == handles_.end() || found->second.closed) return net::kErrorInvalidHandle;
  Handle& handle = found->second;
  handle.sent.body.assign(body.begin(), body.end());
  // The request is recorded before its answer is chosen, so a failing URL still shows in
  // SentRequests.
  sent_.push_back(handle.sent);
  const auto scripted = script_.find(handle.sent.url);
  handle.response = scripted != script_.end() ? scripted->second : Unreachable();
  Queue(request, net::kNotifyConnectingToServer);
  // A failing response gets 20, then 100 with {0, error}, and never headers or a body.
  if (handle.response.error != 0) {
    Queue(request, net::kNotifyRequestComplete, {0, handle.response.error});
    return net::kErrorIoPending;
  }
  Queue(request, net::kNotifyConnectedToServer);
  Queue(request, net::kNotifySendingRequest);
  handle.responseReady = true;
  // Only the first piece is readable at completion: with a 1000-byte body and piece 576, readable
  // is 576.
  handle.readable = std::min(handle.response.piece, handle.response.body.size());
  Queue(request, net::kNotifyRequestComplete, {1, 0});
  return net::kErrorIoPending;
}

uint32_t FakeHttpTransport::QueryHeader(net::HttpHandle request, uint32_t query, uint32_t* bufferBytes,
                                        std::u16string* value) {
  std::lock_guard lock(mutex_);
  const auto found = handles_.find(request);
  if (found == handles_.end() || found->second.closed) return net::kErrorInvalidHandle;
  // Until a successful Send there are no headers, so every query answers kErrorHeaderNotFound.
  if (!found->second.responseReady) return net::kErrorHeaderNotFound;
  return net::AnswerHeaderQuery(
      found->second.response.statusCode, found->second.response.headers, query, bufferBytes, value);
}

uint32_t FakeHttpTransport::Read(net::HttpHandle request, uint8_t* buffer, uint32_t size, uint32_t* read) {
  std::lock_guard lock(mutex_);
  *read = 0;
  const auto found = handles_.find(request);
  if (found == handles_.end() || found->second.closed) return net::kErrorInvalidHandle;
  Handle& handle = found->second;
  // What has arrived is served at once, up to `size`, with no pending step.
  if (handle.consumed < handle.readable) {
    *read = static_cast<uint32_t>(std::min<size_t>(size, handle.readable - handle.consumed));
    std::copy_n(handle.response.body.data() + handle.consumed, *read, buffer);
    handle.consumed += *read;
    return 0;
  }
  // With the whole body arrived and read, Read answers 0 with *read 0, which ends the body.
  if (handle.readable == handle.response.body.size()) return 0;
  // The next piece arrives on the fake's thread.
  handle.readable = std::min(handle.readable + handle.response.piece, handle.response.body.size());
  // Continuing the 1000-byte example: after 576 are read, readable becomes 1000 and Read answers
  // pending. After this 100, the next Read gets 424, and one more returns 0 bytes.
  Queue(request, net::kNotifyRequestComplete, {1, 0});
  return net::kErrorIoPending;
}

bool FakeHttpTransport::Close(net::HttpHandle handle) {
  // deliveryMutex_ is taken before mutex_, the same order Run uses. It is recursive, so a callback
  // on the delivery thread can close handles itself.
  std::lock_guard delivering(deliveryMutex_);
  std::lock_guard lock(mutex_);
  const auto found = handles_.find(handle);
  if (found == handles_.end() || found->second.closed) return false;
  // A handle is under `handle` when its parent chain reaches it, so closing a root also closes its
  // connections and requests.
  const auto under = [&](net::HttpHandle each) {
    for (; each != 0; each = handles_.at(each).parent) {
      if (each == handle) return true;
    }
    return false;
  };
  std::vector<net::HttpHandle> closing;
  for (auto& [each, record] : handles_) {
    if (!record.closed && under(each)) {
      record.closed = true;
      closing.push_back(each);
    }
  }
  // Children first, each hearing 70 and nothing after.
  std::ranges::sort(closing, std::greater<>());
  // Notifications still queued for the closing handles are dropped before each one's 70 is queued.
  std::erase_if(queued_, [&](const Notification& queued) { return std::ranges::count(closing, queued.handle) > 0; });
  for (const net::HttpHandle each : closing) {
    queued_.push_back(Notification{each, net::kNotifyHandleClosing, {}});
  }
  changed_.notify_all();
  return true;
}

// Walks up to the root, whose callback serves its whole tree; callers hold mutex_. An unknown
// handle on the way gives no callback.
net::HttpStatusCallback FakeHttpTransport::CallbackOf(net::HttpHandle handle) {
  while (handle != 0) {
    const auto found = handles_.find(handle);
    if (found == handles_.end()) return {};
    if (found->second.parent == 0) return found->second.callback;
    handle = found->second.parent;
  }
  return {};
}

void FakeHttpTransport::Queue(net::HttpHandle handle, uint32_t notification, net::AsyncResult result) {
  queued_.push_back(Notification{handle, notification, result});
  changed_.notify_all();
}

void FakeHttpTransport::Run() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      // The wait holds no deliveryMutex_, so Close is not blocked while the thread is idle.
      changed_.wait(lock, [this] { return stop_ || !queued_.empty(); });
      if (stop_) return;
    }
    std::lock_guard delivering(deliveryMutex_);
    std::unique_lock lock(mutex_);
    // A close may have taken it away meanwhile.
    if (queued_.empty()) continue;
    const Notification next = queued_.front();
    queued_.pop_front();
    // The callback is looked up before a 70 erases the handle; a root's own 70 would otherwise
    // find nothing. mutex_ is released before the call, so the callback may call Read, QueryHeader
    // or Close.
    const net::HttpStatusCallback callback = CallbackOf(next.handle);
    if (next.notification == net::kNotifyHandleClosing) handles_.erase(next.handle);
    lock.unlock();
    if (callback) callback(next.handle, next.notification, next.result, {});
  }
}

}  // namespace velora::testing
