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

// What MakeDevice made that the commands name by number.
struct MadeDevice {
  std::string message;  // the message "Hi there"
  std::string contact;  // the contact Ann
};

// A device with one of each thing the commands name, besides the sample's:
// the message "Hi there", the call at position 0, MMS message "K1", the
// contact Ann and a mail account.
MadeDevice MakeDevice(const std::filesystem::path& root) {
  const std::vector<std::vector<std::string>> steps = {
      {"init"},
      {"store", "add", "Home", "--address", "me@home.example"},
      {"call", "add", "--direction", "missed", "--number", "+4930111"},
      {"mms", "add", "K1", "--from", "+4930222", "Picture"},
  };
  for (const auto& words : steps) {
    const ProcessResult done = OnRoot(root, words);
    EXPECT_EQ(done.exitCode, 0) << words[0] << ": " << done.err;
  }
  const ProcessResult added = OnRoot(root, {"contact", "add", "FirstName=Ann"});
  EXPECT_EQ(added.exitCode, 0) << added.err;
  const ProcessResult delivered = OnRoot(root, {"sms", "deliver", "+4930111", "Hi there"});
  EXPECT_EQ(delivered.exitCode, 0) << delivered.err;
  return {delivered.out.substr(0, delivered.out.find('\n')), added.out.substr(0, added.out.find('\n'))};
}

struct CommandCase {
  std::vector<std::string> words;
  bool changes;         // it cannot do its job on such a root
  const char* missing;  // what it would say of a thing that is not there
  std::string shows;    // what a read that ends 0 prints of the device; empty: not checked
};

std::vector<CommandCase> CommandCases(const MadeDevice& made) {
  const std::string& message = made.message;
  const std::string& contact = made.contact;
  return {
      {{"message", "show", message}, false, "no message", "Hi there"},
      {{"message", "list"}, false, "no message", message},
      {{"message", "list", "SMS"}, false, "no message", message},
      {{"message", "delete", message}, true, "no message", ""},
      {{"message", "move", message, "deleted"}, true, "no message", ""},
      {{"call", "list"}, false, "no call", "\tmissed\t+4930111\t"},
      {{"call", "delete", "0"}, true, "no call", ""},
      {{"call", "clear"}, true, "no call", ""},
      {{"mms", "list"}, false, "no MMS", "K1\t"},
      {{"mms", "delete", "K1"}, true, "no MMS", ""},
      {{"contact", "list"}, false, "no contact", "\n" + contact + "\t"},
      {{"contact", "show", contact}, false, "no contact", "FirstName\tAnn\n"},
      {{"contact", "set", contact, "LastName=Lee"}, true, "no contact", ""},
      {{"contact", "delete", contact}, true, "no contact", ""},
      {{"contact", "picture", contact, "/dev/null"}, true, "no contact", ""},
      {{"contact", "choose", contact}, true, "no contact", ""},
      {{"account", "list"}, false, "no account", "Home\tme@home.example\n"},
      {{"music", "nowplaying"}, false, "no music", ""},
      {{"sms", "deliver", "+4930333", "Later"}, true, "no message store", ""},
      {{"store", "delete", "Home"}, true, "no message store", ""},
  };
}

std::string Words(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// Every command on `root`: a read gives what is stored or fails naming
// `reason`; a change fails naming it.
void ExpectCommandsNameReason(const std::filesystem::path& root, const MadeDevice& made, const std::string& reason) {
  for (const CommandCase& c : CommandCases(made)) {
    const ProcessResult result = OnRoot(root, c.words);
    const std::string label = Words(c.words) + ": " + result.err;
    EXPECT_EQ(result.err.find(c.missing), std::string::npos) << label;
    if (c.changes || result.exitCode != 0) {
      EXPECT_EQ(result.exitCode, 1) << label;
      EXPECT_NE(result.err.find(reason), std::string::npos) << label;
      EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << label;
    } else if (!c.shows.empty()) {
      EXPECT_NE(result.out.find(c.shows), std::string::npos) << Words(c.words) << " printed: " << result.out;
    }
  }
}

// Nothing the failed changes touched is gone.
void ExpectDeviceWhole(const std::filesystem::path& root, const MadeDevice& made) {
  const ProcessResult shown = OnRoot(root, {"message", "show", made.message});
  EXPECT_NE(shown.out.find("folder\tInbox\n"), std::string::npos) << shown.out << shown.err;
  const ProcessResult calls = OnRoot(root, {"call", "list"});
  EXPECT_EQ(calls.out.rfind("0\t", 0), 0u) << calls.out << calls.err;
  EXPECT_EQ(OnRoot(root, {"mms", "list"}).out.rfind("K1\t", 0), 0u);
  EXPECT_NE(OnRoot(root, {"account", "list"}).out.find("Home\tme@home.example\n"), std::string::npos);
  const ProcessResult contact = OnRoot(root, {"contact", "show", made.contact});
  EXPECT_NE(contact.out.find("FirstName\tAnn\n"), std::string::npos) << contact.out << contact.err;
  EXPECT_EQ(contact.out.find("LastName"), std::string::npos) << contact.out;
}

class UnwritableRootCommandTest : public velora::testing::DeviceTest {};

TEST_F(UnwritableRootCommandTest, OnAFullDiskNoCommandSaysAStoredThingIsMissingAndEachNamesTheFullDisk) {
  const std::filesystem::path root = device_.path() / "small";
  velora::testing::SmallFilesystem disk(root, kUnwritableDeviceBytes);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small filesystem needs root";
  const std::filesystem::path phone = root / "phone";
  const MadeDevice made = MakeDevice(phone);
  disk.Fill();
  ExpectCommandsNameReason(phone, made, "the disk is full (error 112)");
  disk.Free();
  ExpectDeviceWhole(phone, made);
}

TEST_F(UnwritableRootCommandTest, OnAReadOnlyRootNoCommandSaysAStoredThingIsMissingAndEachNamesTheRoot) {
  const std::filesystem::path phone = device_.path() / "phone";
  const MadeDevice made = MakeDevice(phone);
  {
    const velora::testing::ReadOnlyView view(phone);
    if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
    ExpectCommandsNameReason(view.path(), made, "the device root is on a read-only file system (error 19)");
  }
  ExpectDeviceWhole(phone, made);
}

}  // namespace
}  // namespace unwritable_root_test
