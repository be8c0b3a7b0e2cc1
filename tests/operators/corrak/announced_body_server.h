// An HTTP/1.1 server on the loopback interface that, as many servers do,
// reads as many body bytes as a request's Content-Length announces before
// it answers, whatever the method, and keeps the connection for the
// client's next request. Each connection has a thread of its own; the
// test's function makes every answer, whole.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/net/loopback_listener.h"

namespace velora::testing {

class AnnouncedBodyServer {
 public:
  struct Request {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;

    std::string Header(const std::string& lowerName) const {
      const auto found = headers.find(lowerName);
      return found == headers.end() ? std::string("(none)") : found->second;
    }
  };
  // The response's bytes for a request.
  using Answer = std::function<std::string(const Request&)>;

  explicit AnnouncedBodyServer(Answer answer);
  ~AnnouncedBodyServer();
  AnnouncedBodyServer(const AnnouncedBodyServer&) = delete;
  AnnouncedBodyServer& operator=(const AnnouncedBodyServer&) = delete;

  int port() const { return listener_.port(); }
  // Every request answered so far, in order.
  std::vector<Request> Answered();

 private:
  void Accept();
  void Serve(int client);
  // Up to `count` more bytes into `into`; false once the client or the
  // server stops.
  bool ReadMore(int client, std::string& into);

  Answer answer_;
  LoopbackListener listener_;
  std::mutex mutex_;  // the requests answered and the connections' threads
  std::vector<Request> answered_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

// A whole response with the status line, the extra header lines and the body.
std::string HttpResponse(const std::string& status, const std::string& headers, const std::string& body);

}  // namespace velora::testing
