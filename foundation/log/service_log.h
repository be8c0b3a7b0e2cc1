// The channel a service writes to, handed over by the application at
// start-up: until then, and once it is taken back, nothing is written. Set
// and used on the UI thread only.
#pragma once

#include <utility>

#include "foundation/log/log.h"
#include "foundation/log/log_stream.h"

namespace Velora::Log {

class ServiceLog {
 public:
  void Set(ScopedLogPtr log) { log_ = std::move(log); }

  // A line on the channel, built only when the level is enabled.
  template <class Write>
  void Line(int32_t level, Write write) const {
    if (log_ && log_->IsEnabled(level)) write(*log_->CreateStream(level));
  }

 private:
  ScopedLogPtr log_;
};

}  // namespace Velora::Log
