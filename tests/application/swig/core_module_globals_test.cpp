// The names the core module puts into a Lua state's global table, against
// the list scripts are written to: the runtime's three, the functions, the
// constructors and the enumeration constants with their values.
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/swig/core_module.h"
#include "platform/lua/call_context.h"

namespace {

// Each is expected as "name:function" in the global table, constructors included, since
// AddedGlobals names every non-number value by its type.
const std::set<std::string> kFunctions = {
    // The binding runtime's.
    "swig_type",
    "swig_equals",
    "swig_disown",
    // Functions.
    "Application_Instance",
    "Navigation_SerializeToURLParameter",
    "Navigation_DeserializeFromURLParameter",
    "NumberUtilities_GetDigit",
    "Time_GetMinutesBetweenTheseTwoTimes",
    "Time_GetNow",
    "Shell_NavigateTo",
    "Shell_ComposeMessage",
    "Shell_PickPicture",
    "Shell_HaveDRMRightsToFile",
    "Shell_IsFileExist",
    "Shell_GetOnNavigateTo",
    "Shell_LogUserBehavior",
    "XmlDocument_Create",
    "XmlDocument_ToLuaTable",
    "PhoneMakeCall",
    // Constructors.
    "Softkey",
    "LibraryGeneratorDialogItem",
    "Time",
    "timer",
    "SimpleCollectionXmlNode",
    "LibraryGeneratorXmlNode",
    "HttpFileDownloader"};

// Each enumeration's values in order from its first value.
struct Enumeration {
  const char* name;
  // The value of the first name; each following name is one more, so ShellLocation_Clock is 1 and
  // ShellLocation_Album is 29.
  int first;
  std::vector<const char*> values;
};

// Each value becomes a global named "Enumeration_Value", such as "Operator_LTE=6".
const std::vector<Enumeration> kEnumerations = {
    {"NavigateDirection", 0, {"None", "Refresh", "Left", "Right", "Front", "Back", "Arbitrary"}},
    {"DialogType", 0, {"Custom", "Simple"}},
    {"DialogExitType", 0, {"OK", "Cancel", "Other"}},
    {"WheelDirection", 0, {"Clockwise", "CounterClockwise"}},
    {"InputPanel", 0, {"Keyboard"}},
    {"ScreenOrientation", 0, {"Portrait", "Landscape"}},
    {"TimeFormatOptions", 0, {"Default", "ExcludeTimeMarker"}},
    {"DateFormatOptions", 0, {"Default", "UseShortDate", "UseLongDate", "UseDayOfWeek", "UseYearMonth"}},
    {"Lifetime", 0, {"Application", "Permanent"}},
    {"FileDownloadStatus", 0, {"Success", "Failed", "NotModified"}},
    {"Operator", 0, {"Equals", "DoesNotEqual", "Like", "UnLike", "LT", "GT", "LTE", "GTE"}},
    {"BooleanOperator", 0, {"And", "Or"}},
    {"SortDirection", 0, {"Ascending", "Descending"}},
    {"DatabaseOperationResult",
     0,
     {"Success", "DoesNotExist", "DuplicateEntry", "NoPrimaryKey", "BadField", "InvalidOperation", "Unknown"}},
    {"ShellLocation",
     1,
     {"Clock",
      "Alarm",
      "CalendarDefaultView",
      "CalendarAgendaView",
      "CalendarDayView",
      "CalendarWeekView",
      "CalendarMonthView",
      "CalendarYearView",
      "VoiceMail",
      "Email",
      "EmailCreateMessage",
      "EmailAddAccount",
      "EmailNewMessage",
      "EmailReadMessage",
      "Messaging",
      "MessagingComposeSMS",
      "MessagingComposeMMS",
      "MessagingReadMessage",
      "MissedCallLog",
      "WiFi",
      "Dialer",
      "PhoneSettings",
      "Bluetooth",
      "Sound",
      "Settings",
      "NewContact",
      "ContactList",
      "Opera",
      "Album",
      "Camera",
      "SIMManager",
      "Ferolund",
      "MuteExe",
      "GroupSending",
      "IEHome",
      "IEFavorites",
      "KSTLStock",
      "YouTubeChannel",
      "YouTubeBookmarks",
      "YouTubeSearch",
      "YouTubeHistory",
      "YouTubeMostViewed",
      "YouTubeTopRated",
      "YouTubeFeatured"}},
};

// The navigator's modes are bit flags.
const std::map<std::string, int> kFlags = {
    {"NavigatorMode_VerticalSwipe", 1}, {"NavigatorMode_HorizontalSwipe", 2}, {"NavigatorMode_Wheel", 4}};

// Every global the module adds, as "name" for functions and "name=value"
// for numbers.
std::set<std::string> AddedGlobals() {
  // The names already in a new state are taken first, so only what luaopen_core adds is compared.
  lua_State* L = lua_extras::NewState();
  std::set<std::string> before;
  lua_pushnil(L);
  while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
    // The value is popped to leave the key on top, which lua_next needs to find the next entry.
    lua_pop(L, 1);
    before.insert(lua_tostring(L, -1));
  }
  luaopen_core(L);
  std::set<std::string> added;
  lua_pushnil(L);
  while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
    // A key that is not a string is recorded as "?", so it shows up as an unexpected global rather
    // than being skipped.
    const std::string name = lua_type(L, -2) == LUA_TSTRING ? lua_tostring(L, -2) : "?";
    if (before.count(name) == 0) {
      // A number is written with its integer value, anything else with its type name, e.g.
      // "Time:function".
      added.insert(lua_type(L, -1) == LUA_TNUMBER ? name + "=" + std::to_string(lua_tointeger(L, -1))
                                                  : name + ":" + luaL_typename(L, -1));
    }
    lua_pop(L, 1);
  }
  lua_close(L);
  return added;
}

TEST(CoreModuleGlobalsTest, TheGlobalsAreExactlyTheListedOnes) {
  std::set<std::string> expected;
  for (const std::string& name : kFunctions) expected.insert(name + ":function");
  for (const Enumeration& enumeration : kEnumerations) {
    int value = enumeration.first;
    for (const char* name : enumeration.values) {
      expected.insert(std::string(enumeration.name) + "_" + name + "=" + std::to_string(value++));
    }
  }
  for (const auto& [name, value] : kFlags) expected.insert(name + "=" + std::to_string(value));
  // 3 runtime functions, 16 functions, 7 constructors, 92 enumeration values and 3 flags; a name
  // listed twice would collapse in the set and fail this count before the comparison.
  ASSERT_EQ(expected.size(), 3u + 16u + 7u + 95u);
  EXPECT_EQ(AddedGlobals(), expected);
}

}  // namespace
