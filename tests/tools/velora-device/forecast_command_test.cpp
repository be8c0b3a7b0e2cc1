// velora-device forecast as testers of the weather screens use it: each
// command a process of its own on the test's device root, so that what one
// stores the next reads from the cache's file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/tools/velora-device/device_command_fixture.h"

namespace {

using velora::testing::ProcessResult;

// Two forecast days follow the current conditions: the first has no high and no uvi element, and
// the current condition string holds a raw tab.
const char kReply[] =
    "<?xml version='1.0' encoding='utf-8'?><weather>"
    "<current><temp c='-2' f='28'/><condition icon='22'>Snow\tand wind</condition></current><forecast>"
    "<day><date>12/14/2026</date><name>Tonight</name><condition icon='38'>Mostly cloudy</condition>"
    "<low c='-5' f='23'/><winddir direction='NNW'/><windspd kph='15' mph='9'/></day>"
    "<day><date>12/15/2026</date><name>Tue</name><condition icon='9'>Nine</condition>"
    "<low c='-4' f='25'/><high c='1' f='34'/><winddir direction='SW'/><windspd kph='5' mph='3'/><uvi>1</uvi></day>"
    "</forecast></weather>";

// What show prints for kReply stored with --time 2026-12-14T12:00: the raw tab comes back as
// backslash-t, the day without high or uvi shows 0 for them, and Tue is spelled out as Tuesday.
const char kShown[] =
    "downloadTime\t2026-12-14 12:00:00\n"
    "condition\t22\n"
    "conditionString\tSnow\\tand wind\n"
    "temperatureC\t-2\n"
    "temperatureF\t28\n"
    "point\ttype=2\tdayOfWeek=\tcondition=38\tconditionString=Mostly cloudy\thighC=0\thighF=0\tlowC=-5\tlowF=23"
    "\twindDirection=15\twindSpeedKPH=15\twindSpeedMPH=9\tUVIndex=0\n"
    "point\ttype=3\tdayOfWeek=Tuesday\tcondition=9\tconditionString=Nine\thighC=1\thighF=34\tlowC=-4\tlowF=25"
    "\twindDirection=6\twindSpeedKPH=5\twindSpeedMPH=3\tUVIndex=1\n";

class ForecastCommandTest : public velora::testing::DeviceCommandTest {
 protected:
  // Each test starts from this clock, one hour after the --time that Store passes.
  void SetUp() override {
    // The purge at each start compares with the phone's clock.
    const ProcessResult clock = Run({"clock", "set", "2026-12-14T13:00"});
    ASSERT_EQ(clock.exitCode, 0) << clock.err;
  }

  // Writes the content byte for byte into the device root's folder and answers its path; a second
  // call with the same name replaces the file, which the loop of refused replies relies on.
  std::string File(const std::string& name, const std::string& content) {
    const auto path = device_.path() / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  // A failing ASSERT_EQ here ends only this helper; the test that called it goes on.
  void Store(const std::string& cityId) {
    const ProcessResult stored =
        Run({"forecast", "store", cityId, File("reply.xml", kReply), "--time", "2026-12-14T12:00"});
    ASSERT_EQ(stored.exitCode, 0) << stored.err;
  }
};

TEST_F(ForecastCommandTest, AStoredReplyIsShownByAnotherProcess) {
  Store("42");
  const ProcessResult shown = Run({"forecast", "show", "42"});
  EXPECT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_EQ(shown.out, kShown);
}

// Each refused store must exit 1 with its one-line message, and show must still print kShown
// afterwards, so a reply that does not parse neither replaces nor clears what city 42 already
// holds.
TEST_F(ForecastCommandTest, AReplyThatDoesNotParseLeavesTheCacheAsItWas) {
  Store("42");
  const struct {
    const char* what;
    std::string content;
    std::string message;
  } cases[] = {
      {"malformed", "<weather><forecast></weather", "velora-device: expected >\n"},
      {"empty", "", "velora-device: Invalid parameters passed.\n"},
      {"no forecast", "<weather/>", "velora-device: Could not find forecast node.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ProcessResult refused = Run({"forecast", "store", "42", File("bad.xml", c.content)});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, c.message);
    EXPECT_EQ(Run({"forecast", "show", "42"}).out, kShown);
  }
}

// Deleting 42 must leave 43 shown; once gone, 42 answers show and delete with the same message as
// a city never stored, such as 7.
TEST_F(ForecastCommandTest, ADeletedCityIsUnknown) {
  Store("42");
  Store("43");
  EXPECT_EQ(Run({"forecast", "delete", "42"}).exitCode, 0);
  const struct {
    std::vector<std::string> words;
    int exitCode;
    std::string err;
  } cases[] = {
      {{"forecast", "show", "42"}, 1, "velora-device: no forecast for city 42\n"},
      {{"forecast", "delete", "42"}, 1, "velora-device: no forecast for city 42\n"},
      {{"forecast", "show", "7"}, 1, "velora-device: no forecast for city 7\n"},
      {{"forecast", "show", "43"}, 0, ""},
      {{"forecast", "store", "44", "/velora-no-such-reply.xml"},
       1,
       "velora-device: cannot read /velora-no-such-reply.xml\n"},
  };
  for (const auto& c : cases) {
    // The trace reads words[1] and words[2], so each case in this table needs at least three
    // words.
    SCOPED_TRACE(c.words[1] + " " + c.words[2]);
    const ProcessResult result = Run(c.words);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.err, c.err);
  }
}

// Status 2 marks words that are not understood, apart from status 1 for a command understood but
// failing: a city id that is not a number, a missing id, a time that does not parse, an unknown
// option and an unknown subcommand.
TEST_F(ForecastCommandTest, WrongWordsAreAUsageError) {
  for (const std::vector<std::string>& words :
       std::vector<std::vector<std::string>>{{"forecast", "show", "x42"},
                                             {"forecast", "show"},
                                             {"forecast", "store", "42", "reply.xml", "--time", "yesterday"},
                                             {"forecast", "store", "42", "reply.xml", "--at", "2026-12-14T12:00"},
                                             {"forecast", "drop", "42"}}) {
    EXPECT_EQ(Run(words).exitCode, 2) << words[1] << " " << words[2];
  }
}

}  // namespace
