// velora-device run as its own process on the test's temporary device root.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/device_fixture.h"
#include "tests/support/process.h"

namespace velora::testing {

// velora-device's words run in this process: its exit status and what it
// printed on each stream.
struct InProcessResult {
  int exit;
  std::string out;
  std::string err;
};
InProcessResult RunInProcess(const std::vector<std::string>& words);

class DeviceCommandTest : public DeviceTest {
 protected:
  // The program's words for `words` on this device root.
  std::vector<std::string> Command(std::vector<std::string> words);
  ProcessResult Run(std::vector<std::string> words);
  // Each following watch publishes its reader mark beside the database (say
  // "pim.db"), holding 0, then takes the log's end and writes it into the
  // mark. After a change made before the watches start, a mark above 0 shows
  // that its watch sees every later change; a mark alone is no sign, since
  // the end may still be unread. The marks are the watches' sentinel.
  size_t WatchingPastStart(const std::string& database);
};

}  // namespace velora::testing
