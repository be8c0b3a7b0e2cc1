#include "foundation/log/log_file_sink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>

#include "platform/ce/files/paths.h"

namespace Velora::Log {

FileSink::FileSink(const Velora::string& cePath) {
  const auto host = ce::MapPath(std::u16string_view(cePath.c_str(), cePath.length()));
  if (!host) return;
  // Non-blocking: opening a FIFO for writing otherwise waits for a reader. A
  // regular file is written the same either way.
  const int fd = open(host->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
  if (fd < 0) {
    // A FIFO nobody reads, a socket or a device without its driver answers
    // ENXIO, a folder EISDIR.
    if (errno == ENXIO || errno == EISDIR) opening_ = Opening::kNotRegularFile;
    return;
  }
  struct stat info {};
  const bool known = fstat(fd, &info) == 0;
  if (known && S_ISREG(info.st_mode)) {
    fd_ = fd;
    opening_ = Opening::kOpen;
    return;
  }
  if (known) opening_ = Opening::kNotRegularFile;
  close(fd);
}

FileSink::~FileSink() {
  if (fd_ >= 0) close(fd_);
}

void FileSink::Write(boost::posix_time::ptime, int32_t, Velora::string channel, Velora::string text) {
  if (fd_ < 0) return;
  Velora::string line;
  line.format(u"%s - %s\r\n", channel, text);
  // UTF-16 little-endian, as the code units lie in memory on this machine.
  static_assert(std::endian::native == std::endian::little);
  const char* bytes = reinterpret_cast<const char*>(line.c_str());
  size_t left = static_cast<size_t>(line.length()) * sizeof(char16_t);
  while (left > 0) {
    const ssize_t written = ::write(fd_, bytes, left);
    if (written <= 0) return;
    bytes += written;
    left -= static_cast<size_t>(written);
  }
}

zentrix::optional<Velora::string> TraceFilePath(const Velora::string& name) {
  if (name.length() == 0 || name == u"." || name == u".." || name.findchr(u"\\/:") >= 0) return {};
  return Velora::string(u"\\ZeqLog\\") + name;
}

}  // namespace Velora::Log
