// An HTTP client on the libcurl transport and the device's connection
// manager, with the test's thread as the UI thread, a fresh device root and
// a loopback server whose routes the test adds. Every request the server
// takes is recorded; routes can hold their answer behind a gate that the
// test opens (the fixture opens every gate before the server stops).
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/url/web_url.h"
#include "platform/ce/text.h"
#include "platform/net/curl_http_transport.h"
#include "services/net/http/http_client.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"
#include "tests/support/message_pump.h"
#include "tests/support/net/loopback_http_server.h"

namespace velora::testing {

namespace HTTP = Velora::Services::HTTP;
namespace Status = Velora::Services::HTTP::Status;

// What one request's callbacks heard.
struct Heard {
  std::vector<Status::Value> statuses;
  std::vector<HTTP::ResponseHeaders> headers;

  bool Ended() const {
    return !statuses.empty() && (statuses.back() == Status::Completed || statuses.back() == Status::Failed);
  }
  size_t Count(Status::Value status) const {
    return static_cast<size_t>(std::count(statuses.begin(), statuses.end(), status));
  }
};

// What the server took.
struct Taken {
  std::string method;
  std::string path;
  httplib::Headers headers;

  std::string Header(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string("(none)") : found->second;
  }
};

// A latch the server's handlers wait on.
class Gate {
 public:
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return open_; });
  }
  // A server silent for a while: until the gate opens or `longest` passes.
  void WaitAtMost(std::chrono::milliseconds longest) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, longest, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

class HttpClientTest : public UiDispatcherTest {
 protected:
  void SetUp() override {
    UiDispatcherTest::SetUp();
    transport_ = net::MakeCurlHttpTransport();
  }
  void TearDown() override {
    client_.reset();
    transport_.reset();
    gate_.Open();
    servers_.clear();
    UiDispatcherTest::TearDown();
  }

  HTTP::WinInetHTTPClient& Client(uint32_t receiveTimeoutMs = HTTP::WinInetHTTPClient::kReceiveTimeoutMs) {
    if (!client_) {
      client_ = new HTTP::WinInetHTTPClient(
          *transport_, std::make_unique<Velora::Services::ConnectionManager>(), receiveTimeoutMs);
    }
    return *client_;
  }

  // A started server with the recording routes of `routes`.
  LoopbackHttpServer& AddServer(const std::function<void(httplib::Server&)>& routes,
                                const std::optional<TlsFiles>& tls = std::nullopt) {
    servers_.push_back(std::make_unique<LoopbackHttpServer>(tls));
    httplib::Server& server = servers_.back()->server();
    server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
      std::lock_guard lock(takenMutex_);
      taken_.push_back(Taken{request.method, request.path, request.headers});
      return httplib::Server::HandlerResponse::Unhandled;
    });
    routes(server);
    servers_.back()->Start();
    return *servers_.back();
  }

  std::vector<Taken> TakenRequests() {
    std::lock_guard lock(takenMutex_);
    return taken_;
  }

  static HTTP::RequestInfo Info(const std::string& url) {
    HTTP::RequestInfo info;
    info.url = zentrix::WebURL(Velora::string::__UTF8ToBString(url.c_str()));
    return info;
  }

  static std::string Url(int port, const std::string& path, const std::string& host = "127.0.0.1") {
    return "http://" + host + ":" + std::to_string(port) + path;
  }

  HTTP::RequestID Submit(const HTTP::RequestInfo& info, Heard& heard,
                         std::shared_ptr<std::ostream> stream = std::make_shared<std::ostringstream>()) {
    return Client().SubmitRequest(
        info,
        [&heard](HTTP::RequestID, Status::Value status) { heard.statuses.push_back(status); },
        [&heard](HTTP::RequestID, const HTTP::ResponseHeaders& headers) { heard.headers.push_back(headers); },
        std::move(stream));
  }

  static bool WaitEnded(const Heard& heard) {
    return PumpUntil([&] { return heard.Ended(); });
  }
  static bool WaitFor(const Heard& heard, Status::Value status) {
    return PumpUntil([&] { return heard.Count(status) > 0 || heard.Ended(); });
  }

  static std::string Body(const std::shared_ptr<std::ostream>& stream) {
    return static_cast<std::ostringstream&>(*stream).str();
  }

  TempDeviceRoot device_;
  Gate gate_;
  std::mutex takenMutex_;
  std::vector<Taken> taken_;
  std::vector<std::unique_ptr<LoopbackHttpServer>> servers_;
  std::unique_ptr<net::HttpTransport> transport_;
  boost::intrusive_ptr<HTTP::WinInetHTTPClient> client_;
};

}  // namespace velora::testing
