/*
 * Turns a shell location number into an action. Locations found in a fixed table start a program
 * with a set command line and set creation flags. The remaining locations are handled by a switch,
 * which sends window messages, opens companion programs, composes mail, or shows the call log, a
 * new contact or the browser. Only the switch cases use the argument. A location matched by
 * neither the table nor the switch does nothing.
 */
#include "application/shell_service/location_actions.h"

#include <algorithm>
#include <array>

#include "application/shell_service/command_line_text.h"
#include "application/shell_service/companion_programs.h"
#include "application/shell_service/companion_windows.h"
#include "application/shell_service/new_mail_message.h"
#include "platform/ce/kernel/process.h"
#include "platform/ce/windows/windows.h"
#include "platform/phone/call_log_screen.h"
#include "platform/shell/new_contact.h"
#include "platform/shell/web_browser.h"

namespace Velora::Services {
namespace {

// A program started with a fixed command line.
struct ProgramStart {
  ShellLocation location;
  const char16_t* program;
  const char16_t* commandLine;
  DWORD flags;
};

// The table is searched before the switch, so a location listed here never reaches it. WiFi and
// GroupSending take their program path from the companion table, which keeps each path in one
// place.
constexpr std::array<ProgramStart, 19> kProgramStarts{{
    {ShellLocation_Clock, u"ctlpnl.exe", u"cplmain.cpl,16,0", CREATE_NEW_CONSOLE},
    {ShellLocation_Alarm, u"ctlpnl.exe", u"cplmain.cpl,16,1", CREATE_NEW_CONSOLE},
    {ShellLocation_CalendarDefaultView, u"calendar.exe", u"", CREATE_NEW_CONSOLE},
    {ShellLocation_CalendarAgendaView, u"calendar.exe", u"-va", CREATE_NEW_CONSOLE},
    {ShellLocation_CalendarDayView, u"calendar.exe", u"-vd", CREATE_NEW_CONSOLE},
    {ShellLocation_CalendarWeekView, u"calendar.exe", u"-vw", CREATE_NEW_CONSOLE},
    {ShellLocation_CalendarMonthView, u"calendar.exe", u"-vm", CREATE_NEW_CONSOLE},
    {ShellLocation_CalendarYearView, u"calendar.exe", u"-vy", CREATE_NEW_CONSOLE},
    {ShellLocation_EmailAddAccount, u"tmail.exe", u"-launchnewaccountwizard", CREATE_NEW_CONSOLE},
    {ShellLocation_Messaging, u"tmail.exe", u"-service \"SMS\"", CREATE_NEW_CONSOLE},
    {ShellLocation_MessagingComposeSMS, u"tmail.exe", u"-service \"SMS\" -to \"\"", CREATE_NEW_CONSOLE},
    {ShellLocation_WiFi, CompanionFor(ShellLocation_WiFi).program, u"", 0},
    {ShellLocation_Dialer, u"cprog.exe", u"", 0},
    {ShellLocation_PhoneSettings, u"ctlpnl.exe", u"cplmain.cpl,20", 0},
    {ShellLocation_Bluetooth, u"ctlpnl.exe", u"cplmain.cpl,23", 0},
    {ShellLocation_Sound, u"ctlpnl.exe", u"cplmain.cpl,9", 0},
    {ShellLocation_ContactList, u"poutlook.exe", u"contacts", 0},
    {ShellLocation_GroupSending, CompanionFor(ShellLocation_GroupSending).program, u"", 0},
    {ShellLocation_IEHome, u"iexplore.exe", u"about:home", 0},
}};

// Sent as WM_COMMAND to the window of class MSCprog. The two constants that follow are sent to the
// taskbar and then to the window in front.
constexpr UINT kVoiceMailCommand = 0x7FFF;
constexpr UINT kTaskBarSettings = 1146;
constexpr UINT kShowSettings = 1125;

// The c_str pointer must stay valid only for the call; temporaries built by the callers last until
// the end of their full expression.
void Start(const char16_t* program, const std::u16string& commandLine, DWORD flags) {
  CreateProcessW(program, commandLine.c_str(), flags);
}

// Takes the raw number, so a value outside the enum simply matches no row; the first matching row
// of the 19 wins.
bool StartFixed(int32_t location) {
  const auto start =
      std::ranges::find_if(kProgramStarts, [location](const ProgramStart& s) { return s.location == location; });
  if (start == kProgramStarts.end()) return false;
  Start(start->program, start->commandLine, start->flags);
  return true;
}

// SendMessageW waits until the taskbar has handled 1146 before the foreground window is looked up,
// so the second message, with wParam 1, goes to whichever window is in front at that moment.
void OpenSettings() {
  SendMessageW(FindWindowW(u"HHTaskBar", nullptr), kTaskBarSettings, 0, 0);
  SendMessageW(GetForegroundWindow(), kShowSettings, 1, 0);
}

}  // namespace

void RunLocationAction(int32_t location, const std::u16string& argument) {
  if (StartFixed(location)) return;
  switch (location) {
    case ShellLocation_VoiceMail:
      PostMessageW(FindWindowW(u"MSCprog", nullptr), WM_COMMAND, kVoiceMailCommand, 0);
      break;
    // QuotedWord keeps the argument a single word after -service: an argument of a"b gives
    // -service "a\"b".
    case ShellLocation_Email: Start(u"tmail.exe", u"-service " + QuotedWord(argument), CREATE_NEW_CONSOLE); break;
    case ShellLocation_EmailCreateMessage:
      // Adds the same empty recipient as the fixed MessagingComposeSMS row.
      Start(u"tmail.exe", u"-service " + QuotedWord(argument) + u" -to \"\"", CREATE_NEW_CONSOLE);
      break;
    case ShellLocation_EmailNewMessage: ComposeNewMailMessage(); break;
    case ShellLocation_MessagingComposeMMS: ComposeMultimediaMessage(); break;
    case ShellLocation_MissedCallLog: PhoneShowCallLog(0); break;
    case ShellLocation_Settings: OpenSettings(); break;
    case ShellLocation_NewContact: shell::ShowNewContactCard(); break;
    case ShellLocation_Opera: shell::BrowseTo(argument); break;
    case ShellLocation_Album: OpenAlbum(argument); break;
    // For these four companions, the argument becomes the whole command line, unquoted, and no
    // creation flags are used.
    case ShellLocation_Camera: Start(CompanionFor(ShellLocation_Camera).program, argument, 0); break;
    case ShellLocation_SIMManager: Start(CompanionFor(ShellLocation_SIMManager).program, argument, 0); break;
    case ShellLocation_Ferolund: Start(CompanionFor(ShellLocation_Ferolund).program, argument, 0); break;
    case ShellLocation_MuteExe: Start(CompanionFor(ShellLocation_MuteExe).program, argument, 0); break;
    case ShellLocation_IEFavorites: OpenBrowserFavorites(); break;
    case ShellLocation_KSTLStock: OpenStockPage(argument); break;
    case ShellLocation_YouTubeChannel:
    case ShellLocation_YouTubeBookmarks:
    case ShellLocation_YouTubeSearch:
    case ShellLocation_YouTubeHistory:
    case ShellLocation_YouTubeMostViewed:
    case ShellLocation_YouTubeTopRated:
    // The cast is sound because only the seven video locations reach this point.
    case ShellLocation_YouTubeFeatured: OpenVideoSite(static_cast<ShellLocation>(location)); break;
    // Any other location is ignored without any log line.
    default: break;
  }
}

}  // namespace Velora::Services
