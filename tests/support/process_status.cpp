#include "tests/support/process_status.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace velora::testing {

std::optional<long> StatusField(pid_t pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
  }
  return std::nullopt;
}

std::optional<std::chrono::milliseconds> CpuTime(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The fields after the name, which may hold spaces and ends at the last
  // parenthesis: the state is field 3, utime and stime are fields 14 and 15.
  const size_t nameEnd = text.rfind(')');
  if (nameEnd == std::string::npos) return std::nullopt;
  std::istringstream words(text.substr(nameEnd + 1));
  const std::vector<std::string> fields{std::istream_iterator<std::string>(words),
                                        std::istream_iterator<std::string>()};
  constexpr size_t kUserTime = 14 - 3;
  constexpr size_t kSystemTime = 15 - 3;
  if (fields.size() <= kSystemTime) return std::nullopt;
  const long ticks = std::stol(fields[kUserTime]) + std::stol(fields[kSystemTime]);
  return std::chrono::milliseconds(ticks * 1000 / sysconf(_SC_CLK_TCK));
}

ThreadPeak::ThreadPeak(pid_t pid)
    : reader_([this, pid] {
        while (!stop_) {
          if (const auto threads = StatusField(pid, "Threads")) peak_ = std::max(peak_.load(), *threads);
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      }) {}

ThreadPeak::~ThreadPeak() { Stop(); }

long ThreadPeak::Stop() {
  stop_ = true;
  if (reader_.joinable()) reader_.join();
  return peak_;
}

}  // namespace velora::testing
