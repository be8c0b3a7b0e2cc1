#include "platform/ce/kernel/process_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <string>
#include <string_view>

namespace ce {

std::optional<uint64_t> ProcessStartTime(pid_t pid) {
  if (pid <= 0) return std::nullopt;
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char buffer[1024];
  const ssize_t n = read(fd, buffer, sizeof buffer - 1);
  close(fd);
  if (n <= 0) return std::nullopt;
  // "pid (command) state ..." where the command may hold anything, spaces
  // and parentheses too: the fields go on after its last ')'.
  const std::string_view stat(buffer, static_cast<size_t>(n));
  const size_t commandEnd = stat.rfind(')');
  if (commandEnd == std::string_view::npos || commandEnd + 2 >= stat.size()) return std::nullopt;
  const char state = stat[commandEnd + 2];
  if (state == 'Z' || state == 'X' || state == 'x') return std::nullopt;
  // The state is field 3; the start time field 22.
  size_t at = commandEnd + 2;
  for (int field = 3; field < 22; ++field) {
    at = stat.find(' ', at);
    if (at == std::string_view::npos) return std::nullopt;
    ++at;
  }
  uint64_t start = 0;
  const auto [end, error] = std::from_chars(stat.data() + at, stat.data() + stat.size(), start);
  if (error != std::errc()) return std::nullopt;
  return start;
}

}  // namespace ce
