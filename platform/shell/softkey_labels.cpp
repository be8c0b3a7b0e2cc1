#include "platform/shell/softkey_labels.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/ce/device_root.h"
#include "platform/ce/replace_file.h"
#include "platform/ce/text.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

fs::path LabelsPath() { return ce::RunDirectory() / "softkeys"; }

std::string OneLine(const std::u16string& label) {
  std::string line = ce::Utf16ToUtf8(label);
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

struct LabelsFile {
  pid_t writer = 0;
  SoftkeyLabels labels;
};

// "PID\nLEFT\nRIGHT\n"; nullopt for anything else.
std::optional<LabelsFile> ReadLabelsFile() {
  std::ifstream in(LabelsPath(), std::ios::binary);
  if (!in) return std::nullopt;
  std::string pid, left, right, extra;
  if (!std::getline(in, pid) || !std::getline(in, left) || !std::getline(in, right) || std::getline(in, extra)) {
    return std::nullopt;
  }
  LabelsFile file;
  const auto [end, error] = std::from_chars(pid.data(), pid.data() + pid.size(), file.writer);
  if (error != std::errc() || end != pid.data() + pid.size() || file.writer <= 0) return std::nullopt;
  file.labels = {ce::Utf8ToUtf16(left), ce::Utf8ToUtf16(right)};
  return file;
}

bool ProcessRuns(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

bool PublishSoftkeyLabels(const SoftkeyLabels& labels) {
  const fs::path run = ce::RunDirectory();
  if (mkdir(run.c_str(), 0700) != 0 && errno != EEXIST) return false;
  const std::string text =
      std::to_string(getpid()) + '\n' + OneLine(labels.left) + '\n' + OneLine(labels.right) + '\n';
  return ce::ReplaceFileContents(LabelsPath(), std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())) == 0;
}

bool WithdrawSoftkeyLabels() {
  const auto file = ReadLabelsFile();
  if (!file || file->writer != getpid()) return true;
  return std::remove(LabelsPath().c_str()) == 0 || errno == ENOENT;
}

std::optional<SoftkeyLabels> ReadSoftkeyLabels() {
  const auto file = ReadLabelsFile();
  if (!file || !ProcessRuns(file->writer)) return std::nullopt;
  return file->labels;
}

}  // namespace shell
