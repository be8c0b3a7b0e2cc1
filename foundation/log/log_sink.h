// Where finished log lines go.
#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "foundation/strings/bstring.h"

namespace Velora::Log {

class ILogSink {
 public:
  virtual ~ILogSink() = default;
  // Called with the manager's lock held: a sink must not block for long.
  virtual void Write(boost::posix_time::ptime time, int32_t level, Velora::string channel, Velora::string text) = 0;
};

// "channel - text" and a line feed, unless the text ends with one already.
class DebugOutputSink : public ILogSink {
 public:
  void Write(boost::posix_time::ptime time, int32_t level, Velora::string channel, Velora::string text) override;
};

}  // namespace Velora::Log
