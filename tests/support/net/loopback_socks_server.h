// A SOCKS4 and SOCKS5 proxy on the loopback interface for tests of the HTTP
// transport: it takes one client at a time, connects it to the port it asks
// for on 127.0.0.1 (whatever host it names) and relays both ways.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velora::testing {

class LoopbackSocksServer {
 public:
  // Listens on a free port of 127.0.0.1 from the moment it returns.
  LoopbackSocksServer();
  ~LoopbackSocksServer();
  LoopbackSocksServer(const LoopbackSocksServer&) = delete;
  LoopbackSocksServer& operator=(const LoopbackSocksServer&) = delete;

  int port() const { return port_; }
  // Each client's request, "socks4 HOST:PORT" or "socks5 HOST:PORT", the
  // host as the client named it.
  std::vector<std::string> Requests();

 private:
  void Run();
  void Serve(int client);

  int listener_ = -1;
  int stopPipe_[2] = {-1, -1};
  int port_ = -1;
  std::mutex mutex_;  // the requests
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace velora::testing
