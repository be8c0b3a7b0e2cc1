#include "platform/ce/files/run_file.h"

#include <sys/stat.h>

#include <cerrno>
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
#include "platform/ce/kernel/private_folder_writers.h"
#include "platform/ce/windows/window_sockets.h"

namespace ce {
namespace {

namespace fs = std::filesystem;

struct RunFile {
  FolderWriter writer;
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
  const auto writer = WriterNamed(std::string_view(*text).substr(0, lineEnd));
  if (!writer) return std::nullopt;
  return RunFile{*writer, text->substr(lineEnd + 1)};
}

// The programs that publish run files have windows, and publish only once
// their window listens: a writer that cannot be judged by its pid is asked
// at its window socket. One without a socket has ended, unlike a window
// record's writer, which publishes its record before it listens: a reader
// that found the writer ended removed its socket, and nothing else tells.
WriterFate ProbePublisher(const FolderWriter& writer) {
  struct stat info {};
  if (lstat(WindowSocketPath(writer).c_str(), &info) != 0 && errno == ENOENT) {
    return WriterFate{WriterFate::State::kEnded, 0};
  }
  return ProbeWindowListener(writer);
}

bool WriterRuns(const FolderWriter& writer) {
  PrivateFolderWriters writers(&ProbePublisher);
  return writers.Of(writer).state == WriterFate::State::kLives;
}

}  // namespace

bool PublishRunFile(std::string_view name, std::string_view body) {
  const fs::path run = RunDirectory();
  const auto writer = OwnWriter();
  if (!writer || !MakePrivateFolder(run)) return false;
  std::string text = NameOf(*writer) + '\n';
  text.append(body);
  return ReplaceFileContents(run / name, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())) == 0;
}

bool WithdrawRunFile(std::string_view name) {
  const auto file = Read(name);
  if (!file || file->writer != OwnWriter()) return true;
  return std::remove((RunDirectory() / name).c_str()) == 0 || errno == ENOENT;
}

std::optional<std::string> ReadRunFile(std::string_view name) {
  auto file = Read(name);
  if (!file || !WriterRuns(file->writer)) return std::nullopt;
  return std::move(file->body);
}

}  // namespace ce
