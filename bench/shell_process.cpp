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

// A thread's start time (field 22 of its stat): with its number, it names the
// thread even once the number is given to another.
std::string StartTime(const std::filesystem::path& task) {
  std::ifstream stat(task / "stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  if (text.rfind(')') == std::string::npos) return {};
  // Fields counted after the command's closing parenthesis, which may hold blanks.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
  }
  return field;
}

}  // namespace

long BenchShell::WakeUps() const {
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid()) + "/task", error)) {
    const std::string thread = task.path().filename().string() + " " + StartTime(task.path());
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
  std::ifstream stat("/proc/" + std::to_string(pid()) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Fields 14 and 15 (utime, stime), counted after the command's closing parenthesis.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) ticks += std::stol(field);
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
