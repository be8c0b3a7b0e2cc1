// The shell service's entry points: targets by name, the event before every
// launch, pictures and their rights, files, and the gesture counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/shell_service/shell.h"
#include "foundation/io/registry_key.h"
#include "platform/drm/file_drm.h"
#include "platform/shell/picture_picker.h"
#include "tests/application/shell_service/shell_service_fixture.h"
#include "tests/support/picture_fixture.h"

namespace {

using Velora::Services::Shell;
using velora::testing::WriteHostFileBytes;
using Lines = std::vector<std::string>;

// The journal line every launch in these tests writes just before its own launch or open line; a
// case that launches nothing leaves the journal empty, without this line either.
constexpr char kMemory[] = "close apps 2097152";

// One NavigateTo call and its result: the label names the instantiated test, and journal is the
// whole journal expected afterwards, compared line for line.
struct TargetCase {
  const char* label;
  const char16_t* target;
  const char16_t* arguments;
  Lines journal;
};

class TargetTest : public velora::testing::ShellServiceTest, public ::testing::WithParamInterface<TargetCase> {};

// Journal() reads every line, so a case fails on an extra memory request as well as on a wrong
// launch line.
TEST_P(TargetTest, ANameAfterThePrefixIsMatchedExactlyAndAnythingElseIsAProgram) {
  Shell::NavigateTo(Velora::string(GetParam().target), Velora::string(GetParam().arguments));
  EXPECT_EQ(Journal(), GetParam().journal);
}

// With the exact prefix the rest must name a location exactly: "ShellLocation::clock" and
// "ShellLocation::Clock " write nothing, and so does CalendarDefaultView, a valid name with no
// action. A lower-case prefix is no prefix, so the whole string is opened as a program. Text
// before the prefix is refused rather than opened. Arguments follow the launch line only where the
// location or program takes them: "HG" after the stock program, the quoted "-n \"a b\"" unchanged
// after pword.exe.
INSTANTIATE_TEST_SUITE_P(
    Targets, TargetTest,
    ::testing::Values(
        TargetCase{"Clock", u"ShellLocation::Clock", u"", {kMemory, "launch ctlpnl.exe cplmain.cpl,16,0"}},
        TargetCase{"LowerCaseIsAProgram", u"shelllocation::clock", u"", {kMemory, "open shelllocation::clock"}},
        TargetCase{"NameInTheWrongCase", u"ShellLocation::clock", u"", {}},
        TargetCase{"ByNumberOnly", u"ShellLocation::CalendarDefaultView", u"", {}},
        TargetCase{"PrefixNotAtTheStart", u"xShellLocation::Clock", u"", {}},
        TargetCase{"TrailingText", u"ShellLocation::Clock ", u"", {}},
        TargetCase{
            "StockWithItsCode", u"ShellLocation::KSTLStock", u"HG", {kMemory, "launch \\Windows\\ZeqStock.exe HG"}},
        TargetCase{
            "Program", u"\\Windows\\pword.exe", u"-n \"a b\"", {kMemory, "open \\Windows\\pword.exe -n \"a b\""}},
        TargetCase{"EmptyTarget", u"", u"x", {}}),
    [](const ::testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.label); });

// The journal as each firing found it, with the location fired.
Lines g_fired;

// The journal's last line at the moment of firing shows the order: "close apps 2097152" means the
// memory request is already written and the launch line is not yet, and "nothing" means the
// journal was empty.
void NoteFiring(uint32_t location) {
  const Lines journal = ce::ReadJournalLines().value_or(Lines{});
  g_fired.push_back(std::to_string(location) + " after " + (journal.empty() ? "nothing" : journal.back()));
}

// The launch is a lambda with no capture, so it converts to the plain function pointer stored
// here.
struct FiringCase {
  const char* label;
  void (*launch)();
  Lines fired;
};

class OnNavigateToTest : public velora::testing::ShellServiceTest, public ::testing::WithParamInterface<FiringCase> {
 protected:
  // The signal is reached through a static getter, so the handler is connected per test and
  // disconnected in the destructor; left connected, it would keep noting firings into later tests.
  OnNavigateToTest() {
    g_fired.clear();
    Shell::GetOnNavigateTo().Connect(&NoteFiring);
  }
  ~OnNavigateToTest() override { Shell::GetOnNavigateTo().Disconnect(&NoteFiring); }
};

TEST_P(OnNavigateToTest, FiresAfterTheMemoryRequestAndBeforeTheLaunch) {
  GetParam().launch();
  EXPECT_EQ(g_fired, GetParam().fired);
}

// The number fired is the location: Album gives 29 and composing gives 15, their places in
// ShellLocation counted from 1, while a program gives 0. A number with no action, such as 99,
// still fires after the memory request. An empty target or an unknown name fires nothing and, as
// in TargetTest, requests no memory.
INSTANTIATE_TEST_SUITE_P(
    Launches, OnNavigateToTest,
    ::testing::Values(
        FiringCase{"ByNumber", [] { Shell::NavigateTo(1, Velora::string()); }, {"1 after close apps 2097152"}},
        FiringCase{"ByName",
                   [] { Shell::NavigateTo(Velora::string(u"ShellLocation::Album"), Velora::string(u"x")); },
                   {"29 after close apps 2097152"}},
        FiringCase{"AProgram",
                   [] { Shell::NavigateTo(Velora::string(u"calc.exe"), Velora::string()); },
                   {"0 after close apps 2097152"}},
        FiringCase{"Compose",
                   [] { Shell::ComposeMessage(Velora::string(u"SMS"), Velora::string(u"123")); },
                   {"15 after close apps 2097152"}},
        FiringCase{
            "ANumberWithoutAnAction", [] { Shell::NavigateTo(99, Velora::string()); }, {"99 after close apps 2097152"}},
        FiringCase{"AnEmptyTarget", [] { Shell::NavigateTo(Velora::string(), Velora::string(u"x")); }, {}},
        FiringCase{"AnUnknownName",
                   [] { Shell::NavigateTo(Velora::string(u"ShellLocation::Nowhere"), Velora::string()); },
                   {}}),
    [](const ::testing::TestParamInfo<FiringCase>& info) { return std::string(info.param.label); });

using ShellLogTest = velora::testing::ShellServiceTest;

// Numbered locations are logged as "unknown" unless the number has a name in the log, as 1 has
// here with Clock; empty arguments leave "commandLine: " with its trailing space. ShellLines() has
// already turned the tick count into T.
TEST_F(ShellLogTest, EachLaunchSaysWhatItOpens) {
  Shell::NavigateTo(3, Velora::string(u"x"));
  Shell::NavigateTo(37, Velora::string(u"HG"));
  Shell::NavigateTo(1, Velora::string());
  Shell::NavigateTo(Velora::string(u"calc.exe"), Velora::string(u"-a"));
  Shell::ComposeMessage(Velora::string(u"SMS"), Velora::string(u"123"));
  EXPECT_EQ(ShellLines(),
            (Lines{"[Velora][Shell][T] Shellout Type: unknown commandLine: x",
                   "[Velora][Shell][T] Shellout Type: unknown commandLine: HG",
                   "[Velora][Shell][T] Shellout Type: Clock commandLine: ",
                   "[Velora][Shell][T] Opening custom process, application=calc.exe commandline=-a",
                   "[Velora][Shell][T] Opening Compose Message."}));
}

// Each text is written after its switch in double quotes, so "x y" stays one value; two texts give
// only -service and -to, four add -subject and -text. Every compose writes its own memory line
// first.
TEST_F(ShellLogTest, ComposingStartsTheMessagingProgramWithEveryText) {
  Shell::ComposeMessage(Velora::string(u"SMS"), Velora::string(u"123"));
  Shell::ComposeMessage(Velora::string(u"Work"), Velora::string(u"a@b"), Velora::string(u"Hi"), Velora::string(u"x y"));
  EXPECT_EQ(Journal(),
            (Lines{kMemory,
                   "launch tmail.exe -service \"SMS\" -to \"123\"",
                   kMemory,
                   "launch tmail.exe -service \"Work\" -to \"a@b\" -subject \"Hi\" -text \"x y\""}));
}

// Allowed is the answer expected from HaveDRMRightsToFile for both values of its user-interface
// flag.
struct RightsCase {
  const char* label;
  int uses;  // -1: a plain file; -2: no file; -3: a damaged container
  bool allowed;
};

class DrmRightsTest : public velora::testing::ShellServiceTest, public ::testing::WithParamInterface<RightsCase> {};

// For -3 the file holds only the bytes written below, and for -2 no file is written at all; zero
// or more protects a plain file granting that many uses.
TEST_P(DrmRightsTest, RightsAreGrantedOnlyWhenTheyCanBeTold) {
  if (GetParam().uses == -3) {
    WriteHostFileBytes(u"\\p.jpg", "VLRDRM01\x01");
  } else if (GetParam().uses != -2) {
    WriteHostFileBytes(u"\\p.jpg", "picture");
    if (GetParam().uses >= 0) {
      ASSERT_EQ(FileDrmProtectFile(u"\\p.jpg", static_cast<DWORD>(GetParam().uses)), S_OK);
    }
  }
  // Both flag values must give the same answer, so in these cases allowing a user interface never
  // turns a refusal into a grant or the reverse.
  for (const bool allowUserInterface : {false, true}) {
    EXPECT_EQ(Shell::HaveDRMRightsToFile(Velora::string(u"\\p.jpg"), allowUserInterface), GetParam().allowed);
  }
}

// A protected file with 2 uses is granted and one with 0 is refused; a missing file or a damaged
// container is refused, so a failed question counts as no rights.
INSTANTIATE_TEST_SUITE_P(
    Files, DrmRightsTest,
    ::testing::Values(RightsCase{"NotProtected", -1, true}, RightsCase{"ProtectedWithRights", 2, true},
                      RightsCase{"ProtectedWithoutRights", 0, false}, RightsCase{"QuestionFails", -2, false},
                      RightsCase{"DamagedContainer", -3, false}),
    [](const ::testing::TestParamInfo<RightsCase>& info) { return std::string(info.param.label); });

// When told is set, that file is written, protected when uses is zero or more, and handed to the
// picker as its next answer; journal holds the picker line with its flags and directory.
struct PickCase {
  const char* label;
  bool acceptProtected;
  const char16_t* directory;
  const char* told;  // null: nothing told
  int uses;          // of the told file; -1 plain
  const char* answer;
  Lines journal;
  const char* logged;  // null: no failure logged
};

class PickPictureTest : public velora::testing::ShellServiceTest, public ::testing::WithParamInterface<PickCase> {};

// With nothing told the picker has no answer, which the Cancelled case expects to end in an empty
// result and a failure line. Every pick logs the opening line first and at most one line after it.
TEST_P(PickPictureTest, ThePickersAnswerUnlessItsRightsAreMissing) {
  if (GetParam().told != nullptr) {
    const std::u16string told = ce::Utf8ToUtf16(GetParam().told);
    WriteHostFileBytes(told, "picture");
    if (GetParam().uses >= 0) {
      ASSERT_EQ(FileDrmProtectFile(told.c_str(), static_cast<DWORD>(GetParam().uses)), S_OK);
    }
    ASSERT_TRUE(shell::SetNextPickedPicture(told));
  }
  const Velora::string picked = Shell::PickPicture(GetParam().acceptProtected, Velora::string(GetParam().directory));
  EXPECT_EQ(ce::Utf16ToUtf8(picked.view()), GetParam().answer);
  EXPECT_EQ(Journal(), GetParam().journal);
  const Lines lines = ShellLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "[Velora][Shell][T] Opening Picture Picker");
  if (GetParam().logged != nullptr) {
    EXPECT_EQ(lines, (Lines{"[Velora][Shell][T] Opening Picture Picker", GetParam().logged}));
  } else {
    EXPECT_EQ(lines.size(), 1u);
  }
}

// AcceptProtected alone changes the flag field of the journal line, as the two values in these
// cases show; the directory follows it, so an empty directory leaves a trailing space. A protected
// picture without rights still comes back from the picker, yet PickPicture answers with an empty
// string and logs the rights failure. The failure lines have no tick field and end in a newline.
INSTANTIATE_TEST_SUITE_P(Picks, PickPictureTest,
                         ::testing::Values(PickCase{"Cancelled",
                                                    true,
                                                    u"",
                                                    nullptr,
                                                    -1,
                                                    "",
                                                    {"picture picker 0x01000002 "},
                                                    "[Velora][Shell] Failed to pick picture 1223\n"},
                                           PickCase{"APlainPicture",
                                                    false,
                                                    u"\\My Documents",
                                                    "\\My Documents\\a.jpg",
                                                    -1,
                                                    "\\My Documents\\a.jpg",
                                                    {"picture picker 0x00010002 \\My Documents"},
                                                    nullptr},
                                           PickCase{"AProtectedPictureWithRights",
                                                    true,
                                                    u"\\My Documents",
                                                    "\\My Documents\\a.jpg",
                                                    3,
                                                    "\\My Documents\\a.jpg",
                                                    {"picture picker 0x01000002 \\My Documents"},
                                                    nullptr},
                                           PickCase{"AProtectedPictureWithoutRights",
                                                    true,
                                                    u"\\My Documents",
                                                    "\\My Documents\\a.jpg",
                                                    0,
                                                    "",
                                                    {"picture picker 0x01000002 \\My Documents"},
                                                    "[Velora][Shell] Failed to obtain DRM rights to file\n"}),
                         [](const ::testing::TestParamInfo<PickCase>& info) { return std::string(info.param.label); });

// The told answer is used up by one showing: the second call, with nothing told, gets the empty
// string. No file is written here, yet the told path comes back when protected pictures are not
// accepted.
TEST_F(PickPictureTest, AToldAnswerServesOneShowingOnly) {
  ASSERT_TRUE(shell::SetNextPickedPicture(u"\\a.jpg"));
  EXPECT_EQ(Shell::PickPicture(false, Velora::string()), Velora::string(u"\\a.jpg"));
  EXPECT_EQ(Shell::PickPicture(false, Velora::string()), Velora::string());
}

struct ExistCase {
  const char* label;
  const char16_t* path;
  bool exists;
};

class FileExistTest : public velora::testing::ShellServiceTest, public ::testing::WithParamInterface<ExistCase> {};

// The same file is written before each case. Letter case is ignored, a folder counts as existing,
// and a path that climbs above the device root with ".." is refused, as is the empty path.
TEST_P(FileExistTest, OnlyWhatThePhonesFileSystemHolds) {
  WriteHostFileBytes(u"\\My Documents\\a.txt", "a");
  EXPECT_EQ(Shell::IsFileExist(Velora::string(GetParam().path)), GetParam().exists);
}

INSTANTIATE_TEST_SUITE_P(Paths, FileExistTest,
                         ::testing::Values(ExistCase{"AFile", u"\\My Documents\\a.txt", true},
                                           ExistCase{"AnotherCase", u"\\my documents\\A.TXT", true},
                                           ExistCase{"AFolder", u"\\My Documents", true},
                                           ExistCase{"Missing", u"\\My Documents\\b.txt", false},
                                           ExistCase{"OutsideTheDevice", u"\\..\\..\\etc\\passwd", false},
                                           ExistCase{"Empty", u"", false}),
                         [](const ::testing::TestParamInfo<ExistCase>& info) { return std::string(info.param.label); });

// Each name is read in this fixed order, and a name with no value is left out, so an empty result
// means no count was ever written.
std::vector<std::pair<std::string, uint32_t>> BehaviorCounts() {
  RegistryKey key(HKEY_LOCAL_MACHINE, u"Software\\Zeq\\Velora\\BehaviorLog");
  std::vector<std::pair<std::string, uint32_t>> counts;
  for (const char16_t* name : {u"DragTab",
                               u"TapTab",
                               u"GestureLeftRight",
                               u"DPADLeftRight",
                               u"GestureUpDown",
                               u"ArrowUpDown",
                               u"DPADUpDown"}) {
    uint32_t count = 0;
    if (key.ReadDword(name, count)) counts.emplace_back(ce::Utf16ToUtf8(name), count);
  }
  return counts;
}

using BehaviorLogTest = velora::testing::ShellServiceTest;

// Kinds 0 to 6 count, in order, under the seven names read by BehaviorCounts; the second call with
// kind 1 takes TapTab to 2. Each count logs a line of the kind's name and its new count, with no
// tick field.
TEST_F(BehaviorLogTest, EachKindCountsUnderItsOwnName) {
  for (int32_t kind = 0; kind <= 6; ++kind) Shell::LogUserBehavior(kind);
  Shell::LogUserBehavior(1);
  EXPECT_EQ(BehaviorCounts(),
            (std::vector<std::pair<std::string, uint32_t>>{{"DragTab", 1},
                                                           {"TapTab", 2},
                                                           {"GestureLeftRight", 1},
                                                           {"DPADLeftRight", 1},
                                                           {"GestureUpDown", 1},
                                                           {"ArrowUpDown", 1},
                                                           {"DPADUpDown", 1}}));
  EXPECT_EQ(ShellLines().back(), "[LogUserBehavior.TapTab] 2");
}

// Kinds outside 0 to 6 write no count, log no line and leave the key itself uncreated, as the
// failed Open shows.
TEST_F(BehaviorLogTest, OtherKindsChangeNothing) {
  Shell::LogUserBehavior(7);
  Shell::LogUserBehavior(-1);
  EXPECT_TRUE(BehaviorCounts().empty());
  EXPECT_FALSE(RegistryKey(HKEY_LOCAL_MACHINE, u"Software\\Zeq\\Velora\\BehaviorLog").Open(0));
  EXPECT_TRUE(ShellLines().empty());
}

}  // namespace
