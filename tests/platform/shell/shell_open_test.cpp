/*
 * Checks that opening a device file by name either opens it or follows a shortcut to its target,
 * and that every attempt with a non-empty name leaves exactly one journal line. Each parameterised
 * case builds the same layout: a program under \P, a working shortcut and a damaged one under
 * \Menu. Each case then states whether opening succeeds and the single line it must journal.
 */
#include "platform/shell/shell_open.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ce/files/device_root.h"
#include "platform/ce/files/journal.h"
#include "platform/shell/shortcut.h"
#include "tests/support/device_fixture.h"

namespace {

// One open attempt: label names the test instance, opened is the expected result and journal is
// the only line it may leave.
struct OpenCase {
  const char* label;
  const char16_t* file;
  bool opened;
  const char* journal;
};

class ShellOpenTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(ShellOpenTest, FollowsShortcutsAndRefusesWhatIsNotThere) {
  const auto fs = ce::FileSystemRoot();
  std::filesystem::create_directories(fs / "Menu");
  std::filesystem::create_directories(fs / "P");
  std::ofstream(fs / "P" / "a.exe") << "x";
  // The Shortcut case opens this file under a different letter case and expects the target with
  // these arguments in the journal, not the .lnk name.
  shell::WriteShortcut(u"\\Menu\\A.lnk", {u"\\P\\a.exe", u"-go now", u""});
  // Text with no count and no '#', so it cannot parse as a shortcut.
  std::ofstream(fs / "Menu" / "Damaged.lnk") << "garbage";
  SHELLEXECUTEINFO info{sizeof(SHELLEXECUTEINFO), nullptr, GetParam().file, nullptr, 1};
  EXPECT_EQ(shell::OpenFileFollowingShortcut(info) != FALSE, GetParam().opened);
  EXPECT_EQ(ce::ReadJournalLines(), std::vector<std::string>{GetParam().journal});
}

INSTANTIATE_TEST_SUITE_P(
    Files, ShellOpenTest,
    ::testing::Values(OpenCase{"Program", u"\\P\\a.exe", true, "open \\P\\a.exe"},
                      OpenCase{"Shortcut", u"\\menu\\a.LNK", true, "open \\P\\a.exe -go now"},
                      OpenCase{"Missing", u"\\P\\b.exe", false, "open failed \\P\\b.exe"},
                      OpenCase{"Folder", u"\\P", false, "open failed \\P"},
                      OpenCase{
                          "LeavingTheDevice", u"\\..\\..\\etc\\passwd", false, "open failed \\..\\..\\etc\\passwd"},
                      OpenCase{"DamagedShortcut", u"\\Menu\\Damaged.lnk", false, "open failed \\Menu\\Damaged.lnk"}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.label); });

// Unlike the failing cases above, which journal "open failed", an empty name leaves no journal
// line at all.
TEST(ShellOpenEmpty, AnEmptyNameOpensNothing) {
  velora::testing::TempDeviceRoot device;
  SHELLEXECUTEINFO info{sizeof(SHELLEXECUTEINFO), nullptr, u"", nullptr, 1};
  EXPECT_FALSE(shell::OpenFileFollowingShortcut(info));
  EXPECT_EQ(ce::ReadJournalLines(), std::vector<std::string>{});
}

}  // namespace
