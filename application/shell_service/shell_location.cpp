/*
 * Holds one table of the 44 locations other than Custom, each with its script name, whether
 * targets may name it, and its log name. It answers three questions from that table: the whole
 * table, a location's log name by number, and a location by name. Log names are copied once into a
 * 45-slot array indexed by location value, with slot 0 for Custom, so the number lookup is a
 * direct index rather than a search.
 */
#include "application/shell_service/shell_location.h"

#include <algorithm>
#include <array>
#include <string>

namespace Velora::Services {
namespace {

// Kept in value order, as the header promises. An entry with byName false can still be opened by
// number; a log name of "unknown" makes that location log as unknown.
constexpr std::array<ShellLocationName, 44> kNames{{
    {ShellLocation_Clock, "Clock", true, "Clock"},
    {ShellLocation_Alarm, "Alarm", true, "Alarm"},
    {ShellLocation_CalendarDefaultView, "CalendarDefaultView", false, "unknown"},
    {ShellLocation_CalendarAgendaView, "CalendarAgendaView", true, "CalendarAgendaView"},
    {ShellLocation_CalendarDayView, "CalendarDayView", true, "CalendarDayView"},
    {ShellLocation_CalendarWeekView, "CalendarWeekView", true, "CalendarWeekView"},
    {ShellLocation_CalendarMonthView, "CalendarMonthView", true, "CalendarMonthView"},
    {ShellLocation_CalendarYearView, "CalendarYearView", true, "CalendarYearView"},
    {ShellLocation_VoiceMail, "VoiceMail", true, "VoiceMail"},
    {ShellLocation_Email, "Email", true, "Email"},
    {ShellLocation_EmailCreateMessage, "EmailCreateMessage", true, "EmailCreateMessage"},
    {ShellLocation_EmailAddAccount, "EmailAddAccount", true, "EmailAddAccount"},
    {ShellLocation_EmailNewMessage, "EmailNewMessage", false, "EmailNewMessage"},
    {ShellLocation_EmailReadMessage, "EmailReadMessage", false, "EmailReadMessage"},
    {ShellLocation_Messaging, "Messaging", true, "Messaging"},
    {ShellLocation_MessagingComposeSMS, "MessagingComposeSMS", true, "MessagingComposeSMS"},
    {ShellLocation_MessagingComposeMMS, "MessagingComposeMMS", true, "MessagingComposeMMS"},
    {ShellLocation_MessagingReadMessage, "MessagingReadMessage", false, "MessagingReadMessage"},
    {ShellLocation_MissedCallLog, "MissedCallLog", true, "MissedCallLog"},
    {ShellLocation_WiFi, "WiFi", true, "WiFi"},
    {ShellLocation_Dialer, "Dialer", true, "Dialer"},
    {ShellLocation_PhoneSettings, "PhoneSettings", true, "PhoneSettings"},
    {ShellLocation_Bluetooth, "Bluetooth", true, "Bluetooth"},
    {ShellLocation_Sound, "Sound", true, "Sound"},
    {ShellLocation_Settings, "Settings", true, "Settings"},
    {ShellLocation_NewContact, "NewContact", true, "NewContact"},
    {ShellLocation_ContactList, "ContactList", true, "ContactList"},
    {ShellLocation_Opera, "Opera", true, "Opera"},
    {ShellLocation_Album, "Album", true, "Album"},
    {ShellLocation_Camera, "Camera", true, "Camera"},
    {ShellLocation_SIMManager, "SIMManager", true, "SIMManager"},
    {ShellLocation_Ferolund, "Ferolund", true, "Ferolund"},
    {ShellLocation_MuteExe, "MuteExe", true, "MuteExe"},
    {ShellLocation_GroupSending, "GroupSending", true, "GroupSending"},
    {ShellLocation_IEHome, "IEHome", false, "unknown"},
    {ShellLocation_IEFavorites, "IEFavorites", false, "unknown"},
    {ShellLocation_KSTLStock, "KSTLStock", true, "unknown"},
    {ShellLocation_YouTubeChannel, "YouTubeChannel", false, "YouTubeChannel"},
    {ShellLocation_YouTubeBookmarks, "YouTubeBookmarks", false, "YouTubeBookmarks"},
    {ShellLocation_YouTubeSearch, "YouTubeSearch", false, "YouTubeSearch"},
    {ShellLocation_YouTubeHistory, "YouTubeHistory", false, "YouTubeHistory"},
    {ShellLocation_YouTubeMostViewed, "YouTubeMostViewed", false, "YouTubeMostViewed"},
    {ShellLocation_YouTubeTopRated, "YouTubeTopRated", false, "YouTubeTopRated"},
    {ShellLocation_YouTubeFeatured, "YouTubeFeatured", false, "YouTubeFeatured"},
}};

// The names are ASCII, so each unit compares with its byte.
bool SameName(std::u16string_view text, const char* name) {
  // Lengths must match as well, and each unit is compared exactly: "Clock" matches neither
  // "Clock2" nor "clock".
  return std::ranges::equal(
      text, std::string_view(name), [](char16_t a, char b) { return a == static_cast<char16_t>(b); });
}

// The log names as the channel takes them.
const std::array<std::u16string, 45>& LogNames() {
  // Built on the first call and kept for the life of the program, so the views handed out by
  // ShellLocationLogName stay valid.
  static const std::array<std::u16string, 45> names = [] {
    std::array<std::u16string, 45> made;
    made[0] = u"Custom";
    for (const ShellLocationName& entry : kNames) {
      const std::string_view name(entry.logName);
      // Each entry lands in the slot of its value, which has to lie between 0 and 44 for the
      // 45-slot array.
      made[entry.value] = std::u16string(name.begin(), name.end());
    }
    return made;
  }();
  return names;
}

}  // namespace

std::span<const ShellLocationName> ShellLocationNames() { return kNames; }

std::u16string_view ShellLocationLogName(int32_t location) {
  // Both -1 and 45 give "unknown"; 0 gives "Custom".
  if (location < 0 || location >= static_cast<int32_t>(LogNames().size())) return u"unknown";
  return LogNames()[static_cast<size_t>(location)];
}

std::optional<ShellLocation> ShellLocationByName(std::u16string_view name) {
  const auto found = std::ranges::find_if(
      kNames, [name](const ShellLocationName& entry) { return entry.byName && SameName(name, entry.name); });
  if (found == kNames.end()) return std::nullopt;
  return found->value;
}

}  // namespace Velora::Services
