// An HTTP server on the loopback interface for tests of the HTTP transport,
// plain or over TLS with a certificate made for the test, on a port of its
// own. The test adds its routes to server() before Start.
#pragma once

#include <httplib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace velora::testing {

struct TlsFiles {
  std::filesystem::path certificate;
  std::filesystem::path key;
  // When set, the server demands a client certificate signed by these.
  std::filesystem::path clientAuthorities;
};

// A self-signed certificate for 127.0.0.1 and localhost and its key, made in
// `folder` by the openssl program.
TlsFiles MakeSelfSignedCertificate(const std::filesystem::path& folder);

class LoopbackHttpServer {
 public:
  explicit LoopbackHttpServer(const std::optional<TlsFiles>& tls = std::nullopt);
  // Stops the server and waits for its thread.
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  httplib::Server& server() { return *server_; }
  // Listens on a free port of 127.0.0.1; connections are taken from the
  // moment it returns.
  void Start();
  int port() const { return port_; }

 private:
  std::unique_ptr<httplib::Server> server_;
  int port_ = -1;
  std::thread thread_;
};

}  // namespace velora::testing
