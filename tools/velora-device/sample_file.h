// A file of a sample device, opened by init to read it. Only a regular file,
// or a link to one, is opened and read: a FIFO, a socket or a device could
// keep an open or a read waiting for ever, or give bytes without end, while
// init holds the stop signals and nothing but SIGKILL would end it. Neither
// the open nor a read waits: the file is looked at before it is opened, so
// that no device is opened at all, and opened without waiting (O_NONBLOCK),
// its descriptor looked at again in case another file was put in its place.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace velora::device {

class SampleFile {
 public:
  explicit SampleFile(const std::filesystem::path& file);
  ~SampleFile();
  SampleFile(const SampleFile&) = delete;
  SampleFile& operator=(const SampleFile&) = delete;

  bool opened() const { return fd_ >= 0; }
  // Why it was not opened, for the end of a line: what it is instead of
  // one of `wanted` (": it is no regular file (a FIFO)"), or the reason
  // of the call that failed.
  std::string Refusal(std::string_view wanted) const;

  // Reads it to its end a chunk at a time, handing each to `take`, which
  // answers 0 or an errno to stop with; the errno of the read that failed,
  // or the one `take` answered, 0 at the end.
  int Read(const std::function<int(std::string_view chunk)>& take);

 private:
  int fd_ = -1;
  // The errno of the call that failed.
  int error_ = 0;
  // What the file is where it is no regular file ("a FIFO").
  const char* kind_ = nullptr;
};

}  // namespace velora::device
