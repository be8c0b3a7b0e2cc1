// Log lines into a UTF-16 text file of the device, created anew: "channel -
// text" and CR LF each, no byte-order mark. Only a regular file is taken: a
// FIFO or a device could block the thread that writes (the UI thread).
#pragma once

#include "foundation/base/optional.h"
#include "foundation/log/log_sink.h"

namespace Velora::Log {

class FileSink : public ILogSink {
 public:
  enum class Opening { kOpen, kFailed, kNotRegularFile };

  // A CE path; a file that cannot be created, or that is no regular file,
  // leaves the sink inert. Opening never waits (for a FIFO's reader, say).
  explicit FileSink(const Velora::string& cePath);
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  Opening GetOpening() const { return opening_; }
  void Write(boost::posix_time::ptime time, int32_t level, Velora::string channel, Velora::string text) override;

 private:
  int fd_ = -1;
  Opening opening_ = Opening::kFailed;
};

// The trace file a command line names lies in the device's log folder
// "\ZeqLog\": a bare file name gives its path there; a name that would reach
// anywhere else (a separator, "." or "..") gives nothing.
zentrix::optional<Velora::string> TraceFilePath(const Velora::string& name);

}  // namespace Velora::Log
