/*
 * Runs velora-device in two ways: through its command table inside this process with both streams
 * captured, or as a child process on the fixture's device root. It also counts the reader marks
 * that watch commands publish beside a database, which lets a test know when every watch has read
 * the log's end.
 */
#include "tests/tools/velora-device/device_command_fixture.h"

#include <cstdint>
#include <fstream>
#include <sstream>

#include "tools/velora-device/commands.h"

namespace velora::testing {

InProcessResult RunInProcess(const std::vector<std::string>& words) {
  std::ostringstream out, err;
  const int exit = velora::device::RunCommand(words, out, err);
  return {exit, out.str(), err.str()};
}

std::vector<std::string> DeviceCommandTest::Command(std::vector<std::string> words) {
  words.insert(words.begin(), {ProgramPath("velora-device"), "--device", device_.path().string()});
  return words;
}

ProcessResult DeviceCommandTest::Run(std::vector<std::string> words) { return RunProgram(Command(std::move(words))); }

size_t DeviceCommandTest::WatchingPastStart(const std::string& database) {
  size_t watching = 0;
  std::error_code ec;
  // A missing readers folder sets ec and yields no entries, so the count is then 0.
  for (const auto& entry : std::filesystem::directory_iterator(device_.path() / (database + "-readers"), ec)) {
    if (entry.path().extension() == ".new") continue;
    // A mark holds the log position and its complement.
    std::ifstream mark(entry.path(), std::ios::binary);
    int64_t record[2] = {};
    // A mark counts only when both values were read, the second is the bitwise complement of the
    // first, and the position is above 0. For example {1, ~1} counts, while {0, ~0} is a mark
    // whose watch has not yet written the log's end.
    if (mark.read(reinterpret_cast<char*>(record), sizeof record) && record[1] == ~record[0] && record[0] > 0) {
      ++watching;
    }
  }
  return watching;
}

}  // namespace velora::testing
