// Reply documents and what the reader makes of each: the forecast, as one
// line of text, or the exception's text; with the log line a case is about.
#include "services/weather/forecast_xml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include <rapidxml/rapidxml.hpp>

#include "foundation/base/text_exception.h"
#include "foundation/log/log_level.h"
#include "platform/ce/text.h"
#include "tests/services/weather/forecast_summary.h"
#include "tests/support/foundation/log_capture.h"

namespace {

using Velora::Services::Weather::kMaxForecastNesting;
using Velora::Services::Weather::ParseForecast;
namespace Level = Velora::Log::Level;

// The current block behind kCurrentSummary: icon 7, Cloudy, 20/68.
const std::string kCurrent = "<current><temp c='20' f='68'/><condition icon='7'>Cloudy</condition></current>";

// One forecast day with every part the reader needs. The wind and condition can be replaced, or
// left out by passing an empty string.
std::string Day(const std::string& name, const std::string& wind = "<winddir direction='NE'/>",
                const std::string& condition = "<condition icon='33'>Clear</condition>") {
  return "<day><date>12/14/2026</date><name>" + name + "</name>" + condition +
         "<low c='-3' f='27'/><high c='4' f='39'/>" + wind + "<windspd kph='10' mph='6'/><uvi>2</uvi></day>";
}

// Wraps current and days in a weather document with an XML declaration, the shape every successful
// case starts from.
std::string Weather(const std::string& current, const std::string& days) {
  return "<?xml version='1.0' encoding='utf-8'?><weather>" + current + "<forecast>" + days + "</forecast></weather>";
}

// The point Day() gives, as the summary writes it, after its type and day.
std::string Point(const std::string& typeAndDay, const std::string& wind = "4") {
  // The summary writes high before low, so Day's low -3/27 and high 4/39 appear as high 4/39 low
  // -3/27. The default wind 4 is how NE reads back.
  return "; 12/14/2026 " + typeAndDay + " 33 \"Clear\" high 4/39 low -3/27 wind " + wind + " 10/6 uv 2";
}

// The summary every case built on kCurrent begins with.
const std::string kCurrentSummary = "current 7 \"Cloudy\" 20/68";

// Adds depth levels of nesting wherever it is placed. Inside weather, kMaxForecastNesting - 1
// levels reach the limit counting weather itself and are accepted; one more is refused as nesting
// too deeply, as are ten thousand levels with no weather at all.
std::string Nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<n>";
  for (int i = 0; i < depth; ++i) text += "</n>";
  return text;
}

struct DocumentCase {
  const char* what;
  std::string document;
  // The forecast's summary, or the exception's text when `throws`.
  std::string expected;
  // throws decides whether expected is a summary or an exception text. logLine only has to be
  // among the captured lines, not the only one.
  bool throws = false;
  // A line the case is about, when there is one.
  std::optional<velora::testing::LogLine> logLine = std::nullopt;
};

class ForecastDocumentTest : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(ForecastDocumentTest, ReadsAsExpected) {
  const DocumentCase& c = GetParam();
  velora::testing::LogCapture capture;
  std::string outcome;
  bool threw = false;
  // Both exception kinds the reader raises become outcome text: TextException for content problems
  // and rapidxml::parse_error for broken XML, as in Malformed's "expected >". A case must match on
  // whether it threw as well as on the text.
  try {
    outcome = velora::testing::Summary(*ParseForecast(c.document.c_str(), capture.Channel(u"WeatherDownloadThread")));
  } catch (const Velora::TextException& error) {
    threw = true;
    outcome = error.what();
  } catch (const rapidxml::parse_error& error) {
    threw = true;
    outcome = error.what();
  }
  EXPECT_EQ(threw, c.throws);
  EXPECT_EQ(outcome, c.expected);
  // Cases without a log line skip this check, so their logging is not compared.
  if (c.logLine) {
    const auto lines = capture.Lines();
    // When the line is missing, the failure message shows the expected text in UTF-8.
    EXPECT_NE(std::ranges::find(lines, *c.logLine), lines.end()) << ce::Utf16ToUtf8(c.logLine->text);
  }
}

// Expected lines are on the channel name the test passes to ParseForecast.
velora::testing::LogLine Line(int32_t level, const char16_t* text) { return {level, u"WeatherDownloadThread", text}; }

// Type reads 1 for Today and Tomorrow, 2 for Tonight and Tomorrow Night, and 3 for a three-letter
// weekday, which the day text spells out in full; a full weekday name gets 3 and "Unknown".
// Directions read as numbers (SW 6, NNW 15, lower-case ese 10), and an unknown one as 0. A day
// lacking its date, name, condition, icon, winddir or windspd is dropped, and the next day is
// still read. Icons read like atoi: ' -12abc' gives -12 and '' gives 0. Missing temperatures,
// highs, lows, speeds and uvi read 0.
INSTANTIATE_TEST_SUITE_P(
    Documents, ForecastDocumentTest,
    ::testing::Values(
        DocumentCase{"LowerCase", Weather(kCurrent, Day("Today")), kCurrentSummary + Point("1 \"\"")},
        DocumentCase{"Capitals",
                     "<WEATHER><CURRENT><TEMP C='20' F='68'/><CONDITION ICON='7'>Cloudy</CONDITION></CURRENT>"
                     "<FORECAST><DAY><DATE>12/14/2026</DATE><NAME>Today</NAME><CONDITION ICON='33'>Clear</CONDITION>"
                     "<LOW C='-3' F='27'/><HIGH C='4' F='39'/><WINDDIR DIRECTION='NE'/><WINDSPD KPH='10' MPH='6'/>"
                     "<UVI>2</UVI></DAY></FORECAST></WEATHER>",
                     kCurrentSummary + Point("1 \"\"")},
        DocumentCase{"PeriodNames",
                     Weather(kCurrent, Day("Tonight") + Day("Tomorrow") + Day("Tomorrow Night") + Day("Tue")),
                     kCurrentSummary + Point("2 \"\"") + Point("1 \"\"") + Point("2 \"\"") + Point("3 \"Tuesday\"")},
        DocumentCase{"EveryWeekday",
                     Weather(kCurrent, Day("Mon") + Day("Wed") + Day("Thu") + Day("Fri") + Day("Sat") + Day("Sun")),
                     kCurrentSummary + Point("3 \"Monday\"") + Point("3 \"Wednesday\"") + Point("3 \"Thursday\"") +
                         Point("3 \"Friday\"") + Point("3 \"Saturday\"") + Point("3 \"Sunday\"")},
        DocumentCase{"AWeekdayWrittenOut", Weather(kCurrent, Day("Monday")), kCurrentSummary + Point("3 \"Unknown\"")},
        DocumentCase{"ADayWithoutWinddirIsDroppedAndTheNextRead",
                     Weather(kCurrent, Day("Today", "") + Day("Tonight")),
                     kCurrentSummary + Point("2 \"\""),
                     false,
                     Line(Level::kError, u"Could not find winddir node.")},
        DocumentCase{"AnUnknownDirectionIsKeptAsNorth",
                     Weather(kCurrent, Day("Today", "<winddir direction='X'/>")),
                     kCurrentSummary + Point("1 \"\"", "0"),
                     false,
                     Line(Level::kError, u"Unknown wind direction: X")},
        DocumentCase{
            "DirectionsOfEveryKind",
            Weather(kCurrent, Day("Today", "<winddir direction='SW'/>") + Day("Today", "<winddir direction='NNW'/>") +
                                  Day("Today", "<winddir direction='ese'/>")),
            kCurrentSummary + Point("1 \"\"", "6") + Point("1 \"\"", "15") + Point("1 \"\"", "10")},
        DocumentCase{"NoCurrentGivesTheDefaults", Weather("", Day("Today")), "current 0 \"\" 0/0" + Point("1 \"\"")},
        DocumentCase{"IconsReadAsTheCLibraryDoes",
                     Weather("<current><condition icon=' -12abc'>x</condition></current>",
                             Day("Today", "<winddir direction='N'/>", "<condition icon=''>Clear</condition>")),
                     "current -12 \"x\" 0/0; 12/14/2026 1 \"\" 0 \"Clear\" high 4/39 low -3/27 wind 0 10/6 uv 2"},
        DocumentCase{"AnUnnamedConditionPassesThrough",
                     Weather("<current><condition icon='9'>Nine</condition></current>", ""),
                     "current 9 \"Nine\" 0/0"},
        DocumentCase{"MissingOptionalValuesReadZero",
                     Weather("<current><temp c='5'/><condition icon='1'>Sun</condition></current>",
                             "<day><date>d</date><name>Today</name><condition icon='1'>Sun</condition>"
                             "<winddir direction='S'/><windspd mph='3'/></day>"),
                     "current 1 \"Sun\" 5/0; d 1 \"\" 1 \"Sun\" high 0/0 low 0/0 wind 2 0/3 uv 0",
                     false,
                     Line(Level::kWarning, u"No fahrenheit attribute -- this may be normal. If so, change this code.")},
        DocumentCase{
            "EachRequiredPartOfADayMissingInTurn",
            Weather(kCurrent,
                    "<day><name>Today</name><condition icon='1'/><winddir direction='N'/><windspd/></day>"
                    "<day><date>d</date><condition icon='1'/><winddir direction='N'/><windspd/></day>"
                    "<day><date>d</date><name>Today</name><winddir direction='N'/><windspd/></day>"
                    "<day><date>d</date><name>Today</name><condition/><winddir direction='N'/><windspd/></day>"
                    "<day><date>d</date><name>Today</name><condition icon='1'/><winddir/><windspd/></day>"
                    "<day><date>d</date><name>Today</name><condition icon='1'/><winddir direction='N'/></day>" +
                        Day("Sat")),
            kCurrentSummary + Point("3 \"Saturday\""),
            false,
            Line(Level::kTrace, u"Could not find windspd node.")},
        DocumentCase{"NoUsableDayIsAnEmptyForecast", Weather(kCurrent, "<day/><other/>"), kCurrentSummary},
        DocumentCase{"TextsAreDecoded",
                     Weather("<current><condition icon='18'>Rain &amp; Snow über 多云</condition></current>", ""),
                     "current 18 \"Rain & Snow über 多云\" 0/0"},
        DocumentCase{"ChildrenInAnyOrderAndTheFirstOfANameCounts",
                     Weather("<current><condition icon='2'>first</condition><temp f='1' c='2'/>"
                             "<condition icon='3'>second</condition></current>",
                             ""),
                     "current 2 \"first\" 2/1"},
        DocumentCase{"AByteOrderMark", "\xEF\xBB\xBF" + Weather(kCurrent, ""), kCurrentSummary},
        DocumentCase{"NestingAtTheLimit", Weather(kCurrent + Nested(kMaxForecastNesting - 1), ""), kCurrentSummary},
        DocumentCase{"Empty", "", "Invalid parameters passed.", true},
        DocumentCase{"NestingOnePastTheLimit",
                     Weather(kCurrent + Nested(kMaxForecastNesting), ""),
                     "XML nests too deeply",
                     true},
        DocumentCase{"TenThousandNestedElements", Nested(10000), "XML nests too deeply", true},
        DocumentCase{"Malformed", "<weather><forecast></weather", "expected >", true},
        DocumentCase{"NoWeather", "<forecast/>", "Could not find weather node.", true},
        DocumentCase{"NoForecast", "<weather>" + kCurrent + "</weather>", "Could not find forecast node.", true},
        DocumentCase{"CurrentWithoutCondition",
                     Weather("<current><temp c='1' f='2'/></current>", ""),
                     "Could not find condition node.",
                     true,
                     Line(Level::kError, u"Could not find condition node.")},
        DocumentCase{"CurrentConditionWithoutIcon",
                     Weather("<current><condition>x</condition></current>", ""),
                     "No icon attribute for condition node.",
                     true}),
    [](const ::testing::TestParamInfo<DocumentCase>& info) { return std::string(info.param.what); });

// A null reply, with a null channel, is refused with the same text an empty document gets.
TEST(ForecastDocumentTest, ANullReplyIsRefused) {
  try {
    ParseForecast(nullptr, nullptr);
    FAIL() << "nothing thrown";
  } catch (const Velora::TextException& error) {
    EXPECT_STREQ(error.what(), "Invalid parameters passed.");
  }
}

}  // namespace
