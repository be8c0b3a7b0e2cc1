// velora-device companion with the two fakes of the MMS client's transport
// library, which share the library's one name on the device: the list tells
// which of them the device holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/velora-device/device_command_fixture.h"

namespace {

class CompanionCommandTest : public velora::testing::DeviceCommandTest {
 protected:
  // The list's lines of the transport library's fakes.
  std::string TransportLines() {
    std::istringstream listed(Run({"companion", "list"}).out);
    std::string lines;
    for (std::string line; std::getline(listed, line);) {
      if (line.starts_with("mms-transport")) lines += line + "\n";
    }
    return lines;
  }
};

TEST_F(CompanionCommandTest, EachTransportFakeReplacesTheOtherUnderTheLibrarysName) {
  const struct {
    std::vector<std::string> words;
    const char* list;
  } steps[] = {
      {{}, "mms-transport\tabsent\nmms-transport-without-forward\tabsent\n"},
      {{"add", "mms-transport"}, "mms-transport\tpresent\nmms-transport-without-forward\tabsent\n"},
      {{"add", "mms-transport-without-forward"}, "mms-transport\tabsent\nmms-transport-without-forward\tpresent\n"},
      {{"remove", "mms-transport"}, "mms-transport\tabsent\nmms-transport-without-forward\tabsent\n"},
  };
  for (const auto& [words, list] : steps) {
    if (!words.empty()) {
      std::vector<std::string> command{"companion"};
      command.insert(command.end(), words.begin(), words.end());
      const auto run = Run(command);
      ASSERT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(std::filesystem::is_regular_file(device_.path() / "fs" / "Windows" / "MMSTransport.Dll"),
                words[0] == "add");
    }
    EXPECT_EQ(TransportLines(), list) << (words.empty() ? "" : words[0] + " " + words[1]);
  }
}

}  // namespace
