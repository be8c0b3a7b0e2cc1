// Log lines as trace records over TCP to a trace receiver (loopback by
// default), in place of the phone's device-connectivity stream. A record:
// the level (int32), the text's byte length (int32), then "channel - text" in
// UTF-16, all little-endian. Records are sent by a thread of the sink's own,
// so that a slow receiver never holds up the program's logging.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <string>
#include <thread>

#include "foundation/log/log_sink.h"
#include "platform/ce/annotated_mutex.h"

namespace Velora::Log {

class TraceSink : public ILogSink {
 public:
  // An empty address means 127.0.0.1. A receiver that cannot be reached
  // (within 60 seconds) leaves the sink inert.
  TraceSink(const Velora::string& address, uint16_t port);
  ~TraceSink() override;
  TraceSink(const TraceSink&) = delete;
  TraceSink& operator=(const TraceSink&) = delete;

  bool IsConnected() const { return socket_ >= 0; }
  void Write(boost::posix_time::ptime time, int32_t level, Velora::string channel, Velora::string text) override;

 private:
  void Send();

  int socket_ = -1;
  // The records waiting for the sender and its stop request.
  ce::Mutex mutex_;
  std::condition_variable_any queued_;
  std::deque<std::string> records_ GUARDED_BY(mutex_);
  bool stopping_ GUARDED_BY(mutex_) = false;
  std::thread sender_;
};

}  // namespace Velora::Log
