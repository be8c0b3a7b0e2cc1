#include "platform/ce/files/run_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <span>

#include "platform/ce/errno_errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/file_trouble.h"
#include "platform/ce/files/private_folder.h"
#include "platform/ce/files/regular_file.h"
#include "platform/ce/files/replace_file.h"

namespace ce {
namespace {

namespace fs = std::filesystem;

struct RunFile {
  pid_t writer = 0;
  std::string body;
};

std::optional<std::string> ReadOwnFile(const fs::path& path) {
  int error = 0;
  const auto bytes = ReadWholeFile(path, std::numeric_limits<size_t>::max(), &error);
  if (!bytes) {
    // A FIFO, a link or another user's file in its place is no program's.
    if (error != ENOENT && !OutOfResources(error)) TellFileTroubleOnce(path, "is no file a program published", error);
    return std::nullopt;
  }
  return std::string(bytes->begin(), bytes->end());
}

std::optional<RunFile> Read(std::string_view name) {
  const auto text = ReadOwnFile(RunDirectory() / name);
  if (!text) return std::nullopt;
  const size_t lineEnd = text->find('\n');
  if (lineEnd == std::string::npos) return std::nullopt;
  RunFile file;
  const char* first = text->data();
  const auto [end, error] = std::from_chars(first, first + lineEnd, file.writer);
  if (error != std::errc() || end != first + lineEnd || file.writer <= 0) return std::nullopt;
  file.body = text->substr(lineEnd + 1);
  return file;
}

// run/ is private to its user, so a pid that this user may not signal
// (EPERM) is another user's process now, and the writer has ended.
bool ProcessRuns(pid_t pid) { return kill(pid, 0) == 0; }

}  // namespace

bool PublishRunFile(std::string_view name, std::string_view body) {
  const fs::path run = RunDirectory();
  if (!MakePrivateFolder(run)) return false;
  std::string text = std::to_string(getpid()) + '\n';
  text.append(body);
  return ReplaceFileContents(run / name, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())) == 0;
}

bool WithdrawRunFile(std::string_view name) {
  const auto file = Read(name);
  if (!file || file->writer != getpid()) return true;
  return std::remove((RunDirectory() / name).c_str()) == 0 || errno == ENOENT;
}

std::optional<std::string> ReadRunFile(std::string_view name) {
  auto file = Read(name);
  if (!file || !ProcessRuns(file->writer)) return std::nullopt;
  return std::move(file->body);
}

}  // namespace ce
