#include "platform/ce/files/journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include "platform/ce/files/device_root.h"
#include "platform/ce/files/private_folder.h"
#include "platform/ce/text.h"

namespace ce {
namespace {

std::filesystem::path JournalPath() { return RunDirectory() / "journal"; }

}  // namespace

bool AppendJournalLine(std::u16string_view event) {
  std::string line = Utf16ToUtf8(event);
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  line += '\n';
  const auto run = RunDirectory();
  if (!MakePrivateFolder(run)) return false;
  // One write on an O_APPEND descriptor lands whole at the end, so lines of
  // processes writing at the same time never interleave.
  const int fd = open(JournalPath().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const ssize_t written = write(fd, line.data(), line.size());
  const bool closed = close(fd) == 0;
  return written == static_cast<ssize_t>(line.size()) && closed;
}

std::optional<std::vector<std::string>> ReadJournalLines() {
  std::vector<std::string> lines;
  std::error_code ec;
  if (!std::filesystem::exists(JournalPath(), ec)) {
    if (ec) return std::nullopt;
    return lines;
  }
  std::ifstream in(JournalPath(), std::ios::binary);
  if (!in) return std::nullopt;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (in.bad()) return std::nullopt;
  return lines;
}

}  // namespace ce
