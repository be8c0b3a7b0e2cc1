// A server on the loopback interface that answers every connection with
// fixed bytes (which need not be HTTP) after reading what the client sent,
// then closes it: gently, or with a reset.
#pragma once

#include <string>
#include <thread>

#include "tests/support/net/loopback_listener.h"

namespace velora::testing {

class RawReplyServer {
 public:
  RawReplyServer(std::string reply, bool reset);
  ~RawReplyServer();
  RawReplyServer(const RawReplyServer&) = delete;
  RawReplyServer& operator=(const RawReplyServer&) = delete;

  int port() const { return listener_.port(); }

 private:
  void Run();

  std::string reply_;
  bool reset_;
  LoopbackListener listener_;
  std::thread thread_;
};

}  // namespace velora::testing
