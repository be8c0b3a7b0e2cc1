// The places outside the shell that it opens by number, the shell service's
// OnNavigateTo event, which fires with the place before it opens, and the
// way into the shell service's navigation for code below the shell. They lie
// below the shell so that a service that opens a platform screen itself (a
// message shown in the messaging program) tells the same event the shell's
// scripts listen to, and a service that opens a place (the search box its
// result pages) opens it exactly as a script does. UI thread only.
#pragma once

#include <cstdint>

#include "foundation/events/event.h"
#include "foundation/strings/bstring.h"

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

using NavigateToEvent = zentrix::event<void(uint32_t)>;

// Made on first use where no program makes it before WinMain (tests, tools).
NavigateToEvent& OnNavigateToEvent();
// The program's global: made before WinMain and destroyed at exit.
void CreateOnNavigateToEvent();
void DestroyOnNavigateToEvent();

// The shell service's NavigateTo by number: its log line, the memory asked
// for, OnNavigateTo and the place's action, in that order.
using LocationNavigator = void (*)(int32_t location, const Velora::string& argument);
// The program gives the shell service's own before anything can navigate;
// null takes it back.
void SetLocationNavigator(LocationNavigator navigator);
// Opens the place through the shell service. With no navigator given it
// writes a debug line naming the place and opens nothing.
void NavigateToLocation(int32_t location, const Velora::string& argument);

}  // namespace Velora::Services
