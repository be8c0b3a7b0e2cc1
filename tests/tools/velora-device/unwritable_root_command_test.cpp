// The phone's commands on a device root that cannot be written: a disk filled
// to the last byte, and a root mounted read-only. What is stored is never
// said to be missing, a change that could not be made never ends with 0, and
// every failure names the full disk or the read-only root; nothing is lost.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/device_fixture.h"
#include "tests/support/process.h"
#include "tests/support/read_only_view.h"
#include "tests/support/small_filesystem.h"

namespace unwritable_root_test {
namespace {

using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;

// Room for the device and its stores' logs.
constexpr size_t kUnwritableDeviceBytes = 16 * 1024 * 1024;

ProcessResult OnRoot(const std::filesystem::path& root, std::vector<std::string> words) {
  words.insert(words.begin(), {ProgramPath("velora-device"), "--device", root.string()});
  return RunProgram(words);
}

// A device with one of each thing the commands name, besides the sample's:
// the message "Hi there", the call at position 0, MMS message "K1", a
// contact and a mail account. The message's number.
std::string MakeDevice(const std::filesystem::path& root) {
  const std::vector<std::vector<std::string>> steps = {
      {"init"},
      {"store", "add", "Home", "--address", "me@home.example"},
      {"call", "add", "--direction", "missed", "--number", "+4930111"},
      {"mms", "add", "K1", "--from", "+4930222", "Picture"},
      {"contact", "add", "FirstName=Ann"},
  };
  for (const auto& words : steps) {
    const ProcessResult done = OnRoot(root, words);
    EXPECT_EQ(done.exitCode, 0) << words[0] << ": " << done.err;
  }
  const ProcessResult delivered = OnRoot(root, {"sms", "deliver", "+4930111", "Hi there"});
  EXPECT_EQ(delivered.exitCode, 0) << delivered.err;
  return delivered.out.substr(0, delivered.out.find('\n'));
}

struct CommandCase {
  std::vector<std::string> words;
  bool changes;         // it cannot do its job on such a root
  const char* missing;  // what it would say of a thing that is not there
};

std::vector<CommandCase> CommandCases(const std::string& message) {
  return {
      {{"message", "show", message}, false, "no message"},
      {{"message", "list"}, false, "no message"},
      {{"message", "list", "SMS"}, false, "no message"},
      {{"message", "delete", message}, true, "no message"},
      {{"message", "move", message, "deleted"}, true, "no message"},
      {{"call", "list"}, false, "no call"},
      {{"call", "delete", "0"}, true, "no call"},
      {{"call", "clear"}, true, "no call"},
      {{"mms", "list"}, false, "no MMS"},
      {{"mms", "delete", "K1"}, true, "no MMS"},
      {{"contact", "list"}, false, "no contact"},
      {{"account", "list"}, false, "no account"},
      {{"sms", "deliver", "+4930333", "Later"}, true, "no message store"},
      {{"store", "delete", "Home"}, true, "no message store"},
  };
}

std::string Words(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// Every command on `root`: a read gives what is stored or fails naming
// `reason`; a change fails naming it.
void ExpectCommandsNameReason(const std::filesystem::path& root, const std::string& message,
                              const std::string& reason) {
  for (const CommandCase& c : CommandCases(message)) {
    const ProcessResult result = OnRoot(root, c.words);
    const std::string label = Words(c.words) + ": " + result.err;
    EXPECT_EQ(result.err.find(c.missing), std::string::npos) << label;
    if (c.changes || result.exitCode != 0) {
      EXPECT_EQ(result.exitCode, 1) << label;
      EXPECT_NE(result.err.find(reason), std::string::npos) << label;
      EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << label;
    }
  }
}

// Nothing the failed changes touched is gone.
void ExpectDeviceWhole(const std::filesystem::path& root, const std::string& message) {
  const ProcessResult shown = OnRoot(root, {"message", "show", message});
  EXPECT_NE(shown.out.find("folder\tInbox\n"), std::string::npos) << shown.out << shown.err;
  const ProcessResult calls = OnRoot(root, {"call", "list"});
  EXPECT_EQ(calls.out.rfind("0\t", 0), 0u) << calls.out << calls.err;
  EXPECT_EQ(OnRoot(root, {"mms", "list"}).out.rfind("K1\t", 0), 0u);
  EXPECT_NE(OnRoot(root, {"account", "list"}).out.find("Home\tme@home.example\n"), std::string::npos);
}

class UnwritableRootCommandTest : public velora::testing::DeviceTest {};

TEST_F(UnwritableRootCommandTest, OnAFullDiskNoCommandSaysAStoredThingIsMissingAndEachNamesTheFullDisk) {
  const std::filesystem::path root = device_.path() / "small";
  velora::testing::SmallFilesystem disk(root, kUnwritableDeviceBytes);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small filesystem needs root";
  const std::filesystem::path phone = root / "phone";
  const std::string message = MakeDevice(phone);
  disk.Fill();
  ExpectCommandsNameReason(phone, message, "the disk is full (error 112)");
  disk.Free();
  ExpectDeviceWhole(phone, message);
}

TEST_F(UnwritableRootCommandTest, OnAReadOnlyRootNoCommandSaysAStoredThingIsMissingAndEachNamesTheRoot) {
  const std::filesystem::path phone = device_.path() / "phone";
  const std::string message = MakeDevice(phone);
  {
    const velora::testing::ReadOnlyView view(phone);
    if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
    ExpectCommandsNameReason(view.path(), message, "the device root is on a read-only file system");
  }
  ExpectDeviceWhole(phone, message);
}

}  // namespace
}  // namespace unwritable_root_test
