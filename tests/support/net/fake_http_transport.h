// A scripted HTTP transport for unit tests of its users: each URL answers as
// the test says, notifications come on a thread of the fake's own in the
// order the real transport gives them (20, 21, 30, then 100; 70 last for a
// closed handle), the body arrives in pieces with a pending read before each
// piece after the first, and every request is recorded as it was sent.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/http_header_lines.h"
#include "platform/net/http_transport.h"

namespace velora::testing {

class FakeHttpTransport : public net::HttpTransport {
 public:
  struct Response {
    uint32_t error = 0;  // fails the request with it, before any response
    long statusCode = 200;
    net::HeaderLines headers;
    std::string body;
    size_t piece = 576;  // how much of the body each step makes readable
  };
  struct Sent {
    std::optional<std::u16string> proxy;
    std::string verb;
    std::string url;  // "http://host:port/path" ("https" with kFlagSecure)
    uint32_t flags = 0;
    uint32_t receiveTimeoutMs = 0;
    uint32_t answerDeadlineMs = 0;
    net::HeaderLines headers;
    std::string body;
  };

  FakeHttpTransport();
  ~FakeHttpTransport() override;
  FakeHttpTransport(const FakeHttpTransport&) = delete;
  FakeHttpTransport& operator=(const FakeHttpTransport&) = delete;

  // Unscripted URLs cannot be connected.
  void Script(const std::string& url, Response response);
  std::vector<Sent> SentRequests();
  // The handles of every kind not closed yet.
  size_t OpenHandles();

  net::HttpHandle Open(const std::optional<std::u16string>& proxy) override;
  bool SetStatusCallback(net::HttpHandle root, net::HttpStatusCallback callback) override;
  net::HttpHandle Connect(net::HttpHandle root, std::u16string_view host, uint16_t port, std::u16string_view user,
                          std::u16string_view password) override;
  net::HttpHandle OpenRequest(net::HttpHandle connection, std::u16string_view verb, std::u16string_view path,
                              std::u16string_view referrer, uint32_t flags) override;
  bool SetReceiveTimeout(net::HttpHandle request, uint32_t milliseconds) override;
  bool SetAnswerDeadline(net::HttpHandle request, uint32_t milliseconds) override;
  bool AddHeaders(net::HttpHandle request, std::u16string_view headers, uint32_t flags) override;
  uint32_t Send(net::HttpHandle request, std::span<const uint8_t> body) override;
  uint32_t QueryHeader(net::HttpHandle request, uint32_t query, uint32_t* bufferBytes, std::u16string* value) override;
  uint32_t Read(net::HttpHandle request, uint8_t* buffer, uint32_t size, uint32_t* read) override;
  bool Close(net::HttpHandle handle) override;

 private:
  struct Handle {
    net::HttpHandle parent = 0;
    std::optional<std::u16string> proxy;  // a root's
    net::HttpStatusCallback callback;     // a root's
    std::string server;                   // a connection's "host:port"
    Sent sent;                            // a request's
    Response response;                    // a request's, once sent
    bool responseReady = false;
    size_t readable = 0;  // how much of the body has arrived
    size_t consumed = 0;
    bool closed = false;  // its 70 is queued
  };
  struct Notification {
    net::HttpHandle handle;
    uint32_t notification;
    net::AsyncResult result;
  };

  net::HttpStatusCallback CallbackOf(net::HttpHandle handle);
  void Queue(net::HttpHandle handle, uint32_t notification, net::AsyncResult result = {});
  void Run();

  // The handles, the script, the record and the notifications to deliver.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<net::HttpHandle, Handle> handles_;
  net::HttpHandle nextHandle_ = 1;
  std::map<std::string, Response> script_;
  std::vector<Sent> sent_;
  std::deque<Notification> queued_;
  bool stop_ = false;
  // Held while a notification is delivered and while a handle is closed.
  std::recursive_mutex deliveryMutex_;
  std::thread thread_;
};

}  // namespace velora::testing
