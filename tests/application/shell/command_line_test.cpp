// The shell's command line: how a text falls into words, and what a line of
// options does to the running shell, or that a faulty line does nothing.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/shell/command_line.h"
#include "application/shell/command_line_words.h"
#include "services/common/store/store.h"
#include "tests/support/application/config_files.h"
#include "tests/support/application/page_movie.h"

namespace {

using velora::testing::Utf8;

// The label names the test case, and the text is split and compared with the expected words.
struct SplitCase {
  const char* label;
  const wchar_t* text;
  std::vector<std::wstring> words;
};

class SplitCommandLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, TheTextFallsIntoWords) {
  EXPECT_EQ(Velora::SplitCommandLine(GetParam().text), GetParam().words);
}

// A worked case: in a\\"b c" the two backslashes before the quote become one and the quote opens,
// giving the single word a\b c, while a\"b c gives a"b and c.
INSTANTIATE_TEST_SUITE_P(
    Texts, SplitCommandLineTest,
    ::testing::Values(SplitCase{"Empty", L"", {}}, SplitCase{"OnlyBlanks", L" \t  ", {}},
                      SplitCase{"SpacesAndTabsSeparate", L"  a\tb  c ", {L"a", L"b", L"c"}},
                      SplitCase{"QuotesKeepBlanks", L"\"a b\"\tc", {L"a b", L"c"}},
                      SplitCase{"QuotedPartsJoinTheirWord", L"ab\"c d\"e f", {L"abc de", L"f"}},
                      SplitCase{"UnclosedQuoteRunsToTheEnd", L"a \"b c", {L"a", L"b c"}},
                      SplitCase{"EmptyQuotesAreAWord", L"a \"\" b", {L"a", L"", L"b"}},
                      SplitCase{"OnlyEmptyQuotes", L"\"\"", {L""}},
                      SplitCase{"EvenBackslashesBeforeAQuoteHalveAndToggle", L"a\\\\\"b c\"", {L"a\\b c"}},
                      SplitCase{"FourBackslashesBeforeAQuote", L"\\\\\\\\\"x y\"", {L"\\\\x y"}},
                      SplitCase{"OddBackslashesBeforeAQuoteMakeItLiteral", L"a\\\"b c", {L"a\"b", L"c"}},
                      SplitCase{"ThreeBackslashesBeforeAQuote", L"a\\\\\\\"b", {L"a\\\"b"}},
                      SplitCase{"LiteralQuoteInsideQuotes", L"\"a \\\" b\"", {L"a \" b"}},
                      SplitCase{
                          "OtherBackslashesAreThemselves", L"\\Windows\\\\x.exe a\\", {L"\\Windows\\\\x.exe", L"a\\"}},
                      SplitCase{"BackslashesBeforeABlank", L"a\\\\ b", {L"a\\\\", L"b"}},
                      SplitCase{"QuotedPathWithBlanks",
                                L"--setrootpath \"\\Storage Card\\Velora\"",
                                {L"--setrootpath", L"\\Storage Card\\Velora"}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.label); });

// What a command line can change, read back from the shell.
struct Outcome {
  // These defaults are the state SetUp leaves, so Outcome{} means the line changed nothing.
  std::string current = "Velora://Calls.page";
  std::vector<std::string> history = {"Velora://Home.page"};
  int32_t uiMode = Velora::UIMode_NoFrameworkUI;
  bool tracing = false;
  bool closeRequested = false;
  // The defaulted operator compares all five fields, so a case fails on any change it did not
  // expect.
  bool operator==(const Outcome&) const = default;
};

// gtest finds this through argument-dependent lookup and uses it to print an Outcome when an
// expectation fails.
void PrintTo(const Outcome& outcome, std::ostream* out) {
  *out << "current " << outcome.current << ", history [";
  for (const std::string& url : outcome.history) *out << url << " ";
  *out << "], ui mode " << outcome.uiMode << ", tracing " << outcome.tracing << ", close " << outcome.closeRequested;
}

// The shell on Calls.page, come there from Home.page, in the UI mode
// NoFrameworkUI, not tracing.
class CommandLineTest : public velora::testing::PagesTest {
 protected:
  // Going to Home and then to Calls leaves Calls current with Home in its history; the UI mode and
  // tracing are then fixed, so every field matches Outcome's defaults.
  void SetUp() override {
    StartWithPages();
    ASSERT_TRUE(Nav().Navigate(zentrix::URL(u"Velora://Home.page")));
    Frames(4);
    ASSERT_TRUE(Nav().Navigate(zentrix::URL(u"Velora://Calls.page")));
    Frames(4);
    App().SetUIMode(Velora::UIMode_NoFrameworkUI);
    App().EnableTracing(false);
  }

  // The values are listed in the order Outcome declares its fields, because the braces fill them
  // in that order.
  Outcome Now() { return {CurrentURL(), History(), App().GetUIMode(), App().IsTracing(), App().GetCloseRequested()}; }

  // A setting kept for the application's lifetime, read back as UTF-8.
  std::string Setting(const char16_t* name) {
    return Utf8(App().GetStore()->GetStringValue(Velora::Services::Lifetime_Application, name));
  }
};

struct CommandCase {
  const char* label;
  const char16_t* line;
  Outcome outcome;
};

// Each helper below changes one aspect and leaves the rest at its default, so a case states only
// what its line should change.
Outcome Moved(std::string current, std::vector<std::string> history) {
  Outcome outcome;
  outcome.current = std::move(current);
  outcome.history = std::move(history);
  return outcome;
}

Outcome InUIMode(int32_t mode) {
  Outcome outcome;
  outcome.uiMode = mode;
  return outcome;
}

Outcome Tracing() {
  Outcome outcome;
  outcome.tracing = true;
  return outcome;
}

Outcome Closing() {
  Outcome outcome;
  outcome.closeRequested = true;
  return outcome;
}

class CommandLineCaseTest : public CommandLineTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandLineCaseTest, TheLineChangesTheShellAsItsOptionsSay) {
  // Runs the line straight on the shell set up by SetUp, with no second process involved.
  Velora::ExecuteCommandLine(GetParam().line);
  EXPECT_EQ(Now(), GetParam().outcome);
}

const char kHome[] = "Velora://Home.page";
const char kCalls[] = "Velora://Calls.page";

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineCaseTest,
    ::testing::Values(
        CommandCase{"Empty", u"", Outcome{}},
        CommandCase{"SwitchToPage",
                    u"--switchtopage Velora://Music\\Albums.page",
                    Moved("Velora://Music\\Albums.page", {kHome, kCalls})},
        CommandCase{"SwitchToPageByPrefix", u"--switch Velora://Music", Moved("Velora://Music", {kHome, kCalls})},
        CommandCase{"SwitchToAQuotedPage",
                    u"--switchtopage \"Velora://Music\\Songs.page\"",
                    Moved("Velora://Music\\Songs.page", {kHome, kCalls})},
        CommandCase{"SwitchToTheCurrentPage", u"--switchtopage Velora://Calls.page", Outcome{}},
        CommandCase{"UIModeFullscreen", u"--uimode Fullscreen", InUIMode(Velora::UIMode_Fullscreen)},
        CommandCase{"UIModeIgnoresCase", u"--uimode FULLSCREEN", InUIMode(Velora::UIMode_Fullscreen)},
        CommandCase{"UIModeNoFrameworkUI", u"--uimode noframeworkui", InUIMode(Velora::UIMode_NoFrameworkUI)},
        CommandCase{"UIModeNormal", u"--uimode Normal", InUIMode(Velora::UIMode_Normal)},
        CommandCase{"UIModeUnknownIsNormal", u"--uimode sideways", InUIMode(Velora::UIMode_Normal)},
        CommandCase{"Back", u"--back", Moved(kHome, {})}, CommandCase{"Home", u" --home ", Moved(kHome, {})},
        CommandCase{"Close", u"--close", Closing()},
        CommandCase{"HomeGivenTwiceCountsOnce", u" --home --home", Moved(kHome, {})},
        CommandCase{"CloseGivenTwiceByPrefixCountsOnce", u"--close --clo", Closing()},
        CommandCase{"TraceSwitchGivenTwiceCountsOnce", u"--enabletrace --enabletrace", Tracing()},
        CommandCase{"ASwitchWithAValueGivenTwiceDropsTheLine",
                    u"--close --switchtopage Velora://Music --switchtopage Velora://Home.page",
                    Outcome{}},
        CommandCase{"EnableTrace", u"--enabletrace", Tracing()},
        CommandCase{"DisableTraceWinsOverEnable", u"--disabletrace --enabletrace", Outcome{}},
        CommandCase{"PushedEntryComesBeforeTheSwitchedFromPage",
                    u"--switchtopage Velora://Music --pushontohistory Velora://Music\\Songs.page",
                    Moved("Velora://Music", {kHome, "Velora://Music\\Songs.page", kCalls})},
        CommandCase{"BackFollowsTheSwitch", u"--back --switchtopage Velora://Music", Moved(kCalls, {kHome})},
        CommandCase{"HomeFollowsTheSwitch", u"--home --switch Velora://Music\\Albums.page", Moved(kHome, {})},
        CommandCase{
            "HideAndShowAreAccepted", u"--hide Velora://Calls.page --show Velora://Home.page --close", Closing()},
        CommandCase{"UnknownOptionDropsTheLine", u"--close --back --reboot", Outcome{}},
        CommandCase{"AmbiguousPrefixDropsTheLine", u"--close --set x", Outcome{}},
        CommandCase{"AmbiguousTracePrefixDropsTheLine", u"--close --settrace x", Outcome{}},
        CommandCase{"MissingValueDropsTheLine", u"--close --switchtopage", Outcome{}},
        CommandCase{"StrayWordDropsTheLine", u"--close Velora://Home.page", Outcome{}},
        CommandCase{
            "DroppedLineNavigatesNowhere", u"--switchtopage Velora://Music --uimode Fullscreen --home --x", Outcome{}}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.label); });

TEST_F(CommandLineTest, SettingsAreKeptForTheRunAsNameAndValue) {
  // "ring=a=b" splits at its first '=', and "plain" has no '=' at all.
  Velora::ExecuteCommandLine(u"--setting volume=7 plain ring=a=b empty= theme=dark");
  EXPECT_EQ(Setting(u"volume"), "7");
  EXPECT_EQ(Setting(u"ring"), "a=b");
  EXPECT_EQ(Setting(u"theme"), "dark");
  EXPECT_EQ(Setting(u"plain"), "");
  // Kept only for the run: the permanent store holds no volume.
  EXPECT_EQ(App().GetStore()->GetStringValue(Velora::Services::Lifetime_Permanent, u"volume").length(), 0);

  // The unknown option drops the whole line, so the volume stays at 7.
  Velora::ExecuteCommandLine(u"--setting volume=9 --unknown");
  EXPECT_EQ(Setting(u"volume"), "7");
}

TEST_F(CommandLineTest, TheRootPathIsTakenWhole) {
  // The quotes keep the blank inside the path, so it is taken as a single value.
  Velora::ExecuteCommandLine(u"--setrootpath \"\\Storage Card\\Velora\"");
  EXPECT_EQ(Utf8(App().GetRootPath()), "\\Storage Card\\Velora");
}

TEST_F(CommandLineTest, TracingGoesToTheTraceFileTheSameLineNames) {
  // The folder is made first because the trace file is written inside it.
  std::filesystem::create_directories(device_.path() / "fs" / "ZeqLog");
  Velora::ExecuteCommandLine(u"--enabletrace --settracefile \\ZeqLog\\trace.txt");
  ASSERT_TRUE(App().IsTracing());
  // A navigation, so that the trace gets a line that can be searched for.
  Velora::ExecuteCommandLine(u"--switchtopage Velora://Home.page");
  Velora::ExecuteCommandLine(u"--disabletrace");

  std::ifstream file(device_.path() / "fs" / "ZeqLog" / "trace.txt", std::ios::binary);
  ASSERT_TRUE(file.is_open());
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // The file holds UTF-16 little-endian text.
  std::string expected;
  // Each ASCII character becomes its byte followed by a zero byte, so 'N' turns into "N\0".
  for (const char c : std::string("Navigating to Velora://Home.page")) expected += {c, '\0'};
  EXPECT_NE(text.find(expected), std::string::npos);
}

}  // namespace
