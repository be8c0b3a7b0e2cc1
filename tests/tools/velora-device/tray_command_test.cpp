// velora-device's tray: records as the tray writes them, and a real program
// with a tray icon that hears the tap the shell posts to its window.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/ce/icons/icons.h"
#include "platform/ce/kernel/file_mapping.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/windows/windows.h"
#include "platform/phone/sim.h"
#include "services/shell_notify_icon/tray_records.h"
#include "tests/support/change_collector.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"
#include "tests/support/test_deadline.h"
#include "tools/velora-device/commands.h"

namespace {

namespace tray = Velora::Services::ShellNotifyIcon;
using TrayCommandTest = velora::testing::DeviceTest;

// Device runs the command in this process with throwaway streams and gives only its exit status.
int Device(std::vector<std::string> words) {
  std::ostringstream out, err;
  return velora::device::RunCommand(words, out, err);
}

// The record in the slot, read as the shell reads it.
tray::TrayRecord ReadRecord(size_t slot) {
  // Creating the mapping with the shell's name and size returns the existing mapping when one is
  // there, so the view shows the records the command wrote.
  const HANDLE mapping = CreateFileMappingW(
      INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, tray::kDataMappingSize, tray::kDataMappingName);
  const auto* records = static_cast<const tray::TrayRecord*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  tray::TrayRecord record{};
  // If the view cannot be made, the value-initialized record is returned; the view is only ever
  // read, never written.
  if (records != nullptr) record = records[slot];
  UnmapViewOfFile(records);
  CloseHandle(mapping);
  return record;
}

// IconOf turns the handle IconForPicture gives into the 32-bit number a record stores, so
// comparing it with a record's icon shows the command looked up the same picture.
uint32_t IconOf(const char16_t* picture) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ce::IconForPicture(picture)));
}

// One row of the table: what names the case, words follow "tray record", exit is the status
// expected, and expected is compared only when exit is kExitOk.
struct RecordCase {
  const char* what;
  std::vector<std::string> words;
  int exit;
  tray::TrayRecord expected;  // when it succeeds; tip and size not compared
};

class TrayRecordTest : public TrayCommandTest, public ::testing::WithParamInterface<RecordCase> {};

// The first of the case's words is the slot, parsed with stoul to choose which record to read
// back.
TEST_P(TrayRecordTest, WritesTheRecordAsAsked) {
  std::vector<std::string> words = {"tray", "record"};
  words.insert(words.end(), GetParam().words.begin(), GetParam().words.end());
  ASSERT_EQ(Device(words), GetParam().exit);
  // A refused command writes nothing, so only successful cases compare a record.
  if (GetParam().exit != velora::device::kExitOk) return;
  tray::TrayRecord expected = GetParam().expected;
  // An expected icon of 1 is replaced here because the icon number for "\a.png" is only known at
  // run time.
  if (expected.icon == 1) expected.icon = IconOf(u"\\a.png");
  const tray::TrayRecord record = ReadRecord(std::stoul(GetParam().words[0]));
  // Each field is compared apart, leaving out tip and size, so a failure names the field that
  // differs.
  EXPECT_EQ(record.message, expected.message);
  EXPECT_EQ(record.window, expected.window);
  EXPECT_EQ(record.id, expected.id);
  EXPECT_EQ(record.flags, expected.flags);
  EXPECT_EQ(record.callbackMessage, expected.callbackMessage);
  EXPECT_EQ(record.icon, expected.icon);
}

// An icon of 1 in the expected record stands for the icon of "\a.png".
INSTANTIATE_TEST_SUITE_P(
    Words, TrayRecordTest,
    ::testing::Values(
        RecordCase{"add_with_everything",
                   {"2", "add", "--icon", "\\a.png", "--window", "65540", "--id", "7", "--message", "1025"},
                   0,
                   {tray::kTrayAdd, 0, 65540, 7, tray::kTrayIconFlag, 1025, 1, {}}},
        RecordCase{"modify_without_flags",
                   {"3", "modify", "--icon", "\\a.png", "--flags", "0"},
                   0,
                   {tray::kTrayModify, 0, 0, 0, 0, 0, 1, {}}},
        RecordCase{"empty", {"0", "empty"}, 0, {tray::kTrayEmpty, 0, 0, 0, 0, 0, 0, {}}},
        RecordCase{"delete", {"1", "delete", "--id", "4"}, 0, {tray::kTrayDelete, 0, 0, 4, 0, 0, 0, {}}},
        RecordCase{"slot_out_of_range", {"4", "add"}, velora::device::kExitUsage, {}},
        RecordCase{"unknown_kind", {"0", "remove"}, velora::device::kExitUsage, {}},
        RecordCase{"option_without_value", {"0", "add", "--id"}, velora::device::kExitUsage, {}},
        RecordCase{"option_not_a_number", {"0", "add", "--id", "x"}, velora::device::kExitUsage, {}},
        RecordCase{"unknown_option", {"0", "add", "--colour", "1"}, velora::device::kExitUsage, {}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(TrayCommandTest, ImsiIsTheIdentityTheSimAnswers) {
  // The identity is stored exactly as given, backslash and space included, and read back through
  // the SIM's own call; imsi without a text is a usage error.
  ASSERT_EQ(Device({"phone", "imsi", "26\\01 x"}), velora::device::kExitOk);
  EXPECT_EQ(ce::SimSubscriberIdentity(), "26\\01 x");
  EXPECT_EQ(Device({"phone", "imsi"}), velora::device::kExitUsage);
}

// The program adds its record, prints the tap posted to the handle it wrote
// (from a process that never looked its window up) and withdraws the record.
TEST_F(TrayCommandTest, AnOwnerHearsATapAndWithdrawsItsIcon) {
  // touches gathers the change notifications for the tray's change key.
  velora::testing::ChangeCollector touches;
  HREGNOTIFY watch = nullptr;
  // Changed is written before the watch is set up, so the key is there to be watched and this
  // write is not counted as the owner's.
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, tray::kTrayChangeKey, u"Changed", 0), S_OK);
  ASSERT_EQ(ce::RegistryWatch(HKEY_CURRENT_USER, tray::kTrayChangeKey, nullptr, touches.Callback(), &watch), S_OK);
  // The owner takes slot 1 with the mail picture, id 7 and callback message 32769, waits for one
  // tap (--count 1) and gives up after the test's deadline.
  velora::testing::ChildProcess owner(velora::testing::DeviceToolCommand(device_.path(),
                                                                         {"tray",
                                                                          "own",
                                                                          "1",
                                                                          "\\Windows\\Icons\\mail.png",
                                                                          "--id",
                                                                          "7",
                                                                          "--message",
                                                                          "32769",
                                                                          "--count",
                                                                          "1",
                                                                          "--timeout",
                                                                          velora::testing::TestDeadlineSeconds()}));
  // The first change under the key means the owner has written its record; reading the slot
  // earlier could find it not yet added.
  ASSERT_GE(touches.WaitFor(1).size(), 1u);
  const tray::TrayRecord added = ReadRecord(1);
  EXPECT_EQ(added.message, tray::kTrayAdd);
  EXPECT_EQ(added.flags, tray::kTrayIconFlag);
  EXPECT_EQ(added.icon, IconOf(u"\\Windows\\Icons\\mail.png"));
  // The tap goes to the window handle read from the record, with the record's id as wParam and
  // WM_LBUTTONDOWN as lParam, as the shell would post it.
  ASSERT_TRUE(PostMessageW(reinterpret_cast<HWND>(uintptr_t{added.window}), 32769, added.id, WM_LBUTTONDOWN));
  const auto result = owner.Wait();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The owner prints the message, wParam and lParam it received: 32769, id 7, and 513, the value
  // of WM_LBUTTONDOWN.
  EXPECT_EQ(result.out, "32769\t7\t513\n");
  // Having heard its one tap, the owner withdraws its icon, leaving a delete record in slot 1.
  EXPECT_EQ(ReadRecord(1).message, tray::kTrayDelete);
  RegistryCloseNotification(watch);
}

}  // namespace
