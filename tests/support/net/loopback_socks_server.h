// A SOCKS4 and SOCKS5 proxy on the loopback interface for tests of the HTTP
// transport: it takes one client at a time, connects it to the port it asks
// for on 127.0.0.1 (whatever host it names) and relays both ways.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/net/loopback_listener.h"

namespace velora::testing {

class LoopbackSocksServer {
 public:
  // Listens on a free port of 127.0.0.1 from the moment it returns.
  LoopbackSocksServer();
  ~LoopbackSocksServer();
  LoopbackSocksServer(const LoopbackSocksServer&) = delete;
  LoopbackSocksServer& operator=(const LoopbackSocksServer&) = delete;

  int port() const { return listener_.port(); }
  // Each client's request, "socks4 HOST:PORT" or "socks5 HOST:PORT", the
  // host as the client named it.
  std::vector<std::string> Requests();

 private:
  void Run();
  void Serve(int client);

  LoopbackListener listener_;
  std::mutex mutex_;  // the requests
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace velora::testing
