#include "bench/shell_process.h"

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

namespace velora::bench {

BenchShell::BenchShell() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velora-bench-XXXXXX").string();
  folder_ = mkdtemp(pattern.data());
  root_ = (folder_ / "device").string();
}

BenchShell::~BenchShell() {
  if (shell_.pid() > 0 && Device({"send", "close"}) != 0) kill(shell_.pid(), SIGKILL);
  shell_.Reap();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

bool BenchShell::Prepare() {
  if (!prepared_) prepared_ = Device({"init"}) == 0;
  return prepared_;
}

bool BenchShell::Start(const std::string& line) {
  return Prepare() && shell_.Start({"velora", "--device", root_}) && shell_.WaitForLog(line);
}

int BenchShell::Device(std::vector<std::string> words) const {
  words.insert(words.begin(), {"velora-device", "--device", root_});
  return RunProgram(words);
}

namespace {

// The fields of a /proc stat file from the third on, counted after the
// command's closing parenthesis, since the command may hold blanks; empty
// when the file cannot be read.
std::vector<std::string> StatFields(const std::filesystem::path& stat) {
  std::ifstream file(stat);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const size_t end = text.rfind(')');
  if (end == std::string::npos) return {};
  std::istringstream words(text.substr(end + 1));
  return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
}

// Field `number` of a stat file, as proc(5) numbers them (from 1); empty when
// there is none.
std::string StatField(const std::vector<std::string>& fields, size_t number) {
  return number >= 3 && number - 3 < fields.size() ? fields[number - 3] : std::string();
}

}  // namespace

long BenchShell::WakeUps() const {
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid()) + "/task", error)) {
    // The start time (field 22) with the number names the thread even once
    // the number is given to another.
    const std::string thread = task.path().filename().string() + " " + StatField(StatFields(task.path() / "stat"), 22);
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
        threadWakeUps_[thread] = std::stol(line.substr(line.find(':') + 1));
      }
    }
  }
  long total = 0;
  for (const auto& [thread, wakeUps] : threadWakeUps_) total += wakeUps;
  return total;
}

std::chrono::microseconds BenchShell::CpuTime() const {
  const std::vector<std::string> fields = StatFields("/proc/" + std::to_string(pid()) + "/stat");
  // Fields 14 and 15: utime and stime.
  long ticks = 0;
  for (const size_t number : {14, 15}) {
    if (const std::string field = StatField(fields, number); !field.empty()) ticks += std::stol(field);
  }
  return std::chrono::microseconds(ticks * 1'000'000 / sysconf(_SC_CLK_TCK));
}

long BenchShell::ResidentKb() const {
  std::ifstream status("/proc/" + std::to_string(pid()) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

long BenchShell::MappedLibraries() const {
  static const std::regex sharedObject(R"(/[^/]+\.so(\.[0-9.]+)?$)");
  std::set<std::string> libraries;
  std::ifstream maps("/proc/" + std::to_string(pid()) + "/maps");
  for (std::string line; std::getline(maps, line);) {
    const size_t at = line.find('/');
    if (at != std::string::npos && std::regex_search(line.begin() + static_cast<long>(at), line.end(), sharedObject)) {
      libraries.insert(line.substr(at));
    }
  }
  return static_cast<long>(libraries.size());
}

}  // namespace velora::bench
