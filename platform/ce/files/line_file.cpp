#include "platform/ce/files/line_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ce/files/regular_file.h"

namespace ce {

bool AppendLineToFile(const std::filesystem::path& file, std::string_view line, int* error) {
  std::string whole(line);
  whole += '\n';
  // One write on an O_APPEND descriptor lands whole at the end, so lines of
  // processes writing at the same time never interleave.
  const int fd = OpenRegularFile(file, O_WRONLY | O_APPEND | O_CREAT, 0600);
  if (fd < 0) {
    if (error != nullptr) *error = errno;
    return false;
  }
  const ssize_t written = write(fd, whole.data(), whole.size());
  int failed = written < 0 ? errno : 0;
  if (close(fd) != 0 && failed == 0) failed = errno;
  if (failed == 0 && written != static_cast<ssize_t>(whole.size())) failed = ENOSPC;
  if (error != nullptr) *error = failed;
  return failed == 0;
}

std::optional<std::vector<std::string>> ReadFileLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  const int fd = OpenRegularFile(file, O_RDONLY);
  if (fd < 0) {
    if (errno == ENOENT) return lines;
    return std::nullopt;
  }
  std::string text;
  char buffer[4096];
  bool failed = false;
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      failed = true;
      break;
    }
  }
  close(fd);
  if (failed) return std::nullopt;
  for (size_t begin = 0; begin < text.size();) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

}  // namespace ce
