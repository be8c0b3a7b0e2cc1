#include "tests/support/net/loopback_http_server.h"

#include <stdexcept>

#include "tests/support/process.h"

namespace velora::testing {

TlsFiles MakeSelfSignedCertificate(const std::filesystem::path& folder) {
  TlsFiles files{folder / "server.crt", folder / "server.key", {}};
  const ProcessResult made = RunProgram({"/usr/bin/openssl",
                                         "req",
                                         "-x509",
                                         "-newkey",
                                         "rsa:2048",
                                         "-nodes",
                                         "-days",
                                         "1",
                                         "-subj",
                                         "/CN=localhost",
                                         "-addext",
                                         "subjectAltName=IP:127.0.0.1,DNS:localhost",
                                         "-keyout",
                                         files.key.string(),
                                         "-out",
                                         files.certificate.string()});
  // The error carries the program's stderr; clientAuthorities stays empty, so a server built from
  // these files asks for no client certificate.
  if (made.exitCode != 0) throw std::runtime_error("openssl could not make a certificate: " + made.err);
  return files;
}

LoopbackHttpServer::LoopbackHttpServer(const std::optional<TlsFiles>& tls) {
  if (tls) {
    // An empty clientAuthorities path is passed as nullptr rather than as an empty string.
    server_ =
        std::make_unique<httplib::SSLServer>(tls->certificate.c_str(),
                                             tls->key.c_str(),
                                             tls->clientAuthorities.empty() ? nullptr : tls->clientAuthorities.c_str());
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  // One request a connection: a connection kept for another would hold
  // the server's stop for its keep-alive time.
  server_->set_keep_alive_max_count(1);
}

LoopbackHttpServer::~LoopbackHttpServer() {
  if (!thread_.joinable()) return;
  // A stop before the loop runs would be lost.
  while (!server_->is_running()) std::this_thread::yield();
  server_->stop();
  thread_.join();
}

void LoopbackHttpServer::Start() {
  // Binding here, before the thread starts, means port() is known and the socket already queues
  // connections when Start returns; a negative result means the bind failed.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ < 0) throw std::runtime_error("the loopback server cannot listen");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
}

}  // namespace velora::testing
