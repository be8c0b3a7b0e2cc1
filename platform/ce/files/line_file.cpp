#include "platform/ce/files/line_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "platform/ce/files/regular_file.h"
#include "platform/ce/files/replace_file.h"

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
  int error = 0;
  const auto bytes = ReadWholeFile(file, std::numeric_limits<size_t>::max(), &error);
  if (!bytes) {
    if (error == ENOENT) return lines;
    return std::nullopt;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  for (size_t begin = 0; begin < text.size();) {
    size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

}  // namespace ce
