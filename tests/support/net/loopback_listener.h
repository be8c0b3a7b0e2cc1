// A listening socket on a free port of 127.0.0.1 for the tests' small
// servers, with a stop that wakes the thread waiting for a client.
#pragma once

namespace velora::testing {

class LoopbackListener {
 public:
  // Takes clients from the moment it returns.
  LoopbackListener();
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  int port() const { return port_; }
  // The next client's socket, or -1 once Stop was called.
  int Accept();
  // Any thread; Accept and StopFd's readers see it at once.
  void Stop();
  // Readable once Stop was called, for a thread that waits on more.
  int StopFd() const { return stopPipe_[0]; }

 private:
  int listener_ = -1;
  int stopPipe_[2] = {-1, -1};
  int port_ = -1;
};

}  // namespace velora::testing
