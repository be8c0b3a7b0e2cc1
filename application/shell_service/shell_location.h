// The places outside the shell that scripts open by number or by name: the
// platform's screens, the maker's companion programs, an operator edition's
// stock program and the video-site client. What each one starts is in
// location_actions.h.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace Velora::Services {

enum ShellLocation : int32_t {
  ShellLocation_Custom = 0,  // a program named directly
  ShellLocation_Clock = 1,
  ShellLocation_Alarm,
  ShellLocation_CalendarDefaultView,
  ShellLocation_CalendarAgendaView,
  ShellLocation_CalendarDayView,
  ShellLocation_CalendarWeekView,
  ShellLocation_CalendarMonthView,
  ShellLocation_CalendarYearView,
  ShellLocation_VoiceMail,
  ShellLocation_Email,
  ShellLocation_EmailCreateMessage,
  ShellLocation_EmailAddAccount,
  ShellLocation_EmailNewMessage,
  ShellLocation_EmailReadMessage,
  ShellLocation_Messaging,
  ShellLocation_MessagingComposeSMS,
  ShellLocation_MessagingComposeMMS,
  ShellLocation_MessagingReadMessage,
  ShellLocation_MissedCallLog,
  ShellLocation_WiFi,
  ShellLocation_Dialer,
  ShellLocation_PhoneSettings,
  ShellLocation_Bluetooth,
  ShellLocation_Sound,
  ShellLocation_Settings,
  ShellLocation_NewContact,
  ShellLocation_ContactList,
  ShellLocation_Opera,
  ShellLocation_Album,
  ShellLocation_Camera,
  ShellLocation_SIMManager,
  ShellLocation_Ferolund,
  ShellLocation_MuteExe,
  ShellLocation_GroupSending,
  ShellLocation_IEHome,
  ShellLocation_IEFavorites,
  ShellLocation_KSTLStock,
  ShellLocation_YouTubeChannel,
  ShellLocation_YouTubeBookmarks,
  ShellLocation_YouTubeSearch,
  ShellLocation_YouTubeHistory,
  ShellLocation_YouTubeMostViewed,
  ShellLocation_YouTubeTopRated,
  ShellLocation_YouTubeFeatured,
};

struct ShellLocationName {
  ShellLocation value;
  const char* name;     // scripts see it as "ShellLocation_" + name
  bool byName;          // NavigateTo knows it as "ShellLocation::" + name
  const char* logName;  // in the "Shellout Type: " line
};

// Every location but Custom, in the order of their values.
std::span<const ShellLocationName> ShellLocationNames();

// The name the "Shellout Type: " line gives the location: "unknown" for
// those without one and for numbers outside the table.
std::u16string_view ShellLocationLogName(int32_t location);

// The location a target names after "ShellLocation::", compared exactly;
// nullopt for none and for locations reachable by number only.
std::optional<ShellLocation> ShellLocationByName(std::u16string_view name);

}  // namespace Velora::Services
