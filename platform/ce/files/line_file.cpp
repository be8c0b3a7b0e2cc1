#include "platform/ce/files/line_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

namespace ce {

bool AppendLineToFile(const std::filesystem::path& file, std::string_view line) {
  std::string whole(line);
  whole += '\n';
  // One write on an O_APPEND descriptor lands whole at the end, so lines of
  // processes writing at the same time never interleave.
  const int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const ssize_t written = write(fd, whole.data(), whole.size());
  const bool closed = close(fd) == 0;
  return written == static_cast<ssize_t>(whole.size()) && closed;
}

std::optional<std::vector<std::string>> ReadFileLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    if (ec) return std::nullopt;
    return lines;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (in.bad()) return std::nullopt;
  return lines;
}

}  // namespace ce
