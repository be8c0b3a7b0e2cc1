/*
 * Runs RawReplyServer's accept loop on its own thread: for each client it reads the request head,
 * writes the fixed reply and closes the socket, with a reset if asked. The loop ends only when
 * Accept returns a negative value, and the join in the destructor relies on Stop bringing that
 * about.
 */
#include "tests/platform/net/raw_reply_server.h"

#include <sys/socket.h>
#include <unistd.h>

namespace velora::testing {

// thread_ is declared last in the class, so Run starts only after the reply, the flag and the
// listener exist.
RawReplyServer::RawReplyServer(std::string reply, bool reset)
    : reply_(std::move(reply)), reset_(reset), thread_([this] { Run(); }) {}

RawReplyServer::~RawReplyServer() {
  listener_.Stop();
  thread_.join();
}

void RawReplyServer::Run() {
  for (int client = listener_.Accept(); client >= 0; client = listener_.Accept()) {
    // The request's head, so that the reply comes after it.
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t got = read(client, buffer, sizeof buffer);
      // A client that closes or fails before the blank line still gets the reply written.
      if (got <= 0) break;
      request.append(buffer, static_cast<size_t>(got));
    }
    (void)!write(client, reply_.data(), reply_.size());
    if (reset_) {
      // Lingering on with a zero timeout makes close reset the connection instead of ending it
      // gently.
      const linger abort{1, 0};
      setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    close(client);
  }
}

}  // namespace velora::testing
