/*
 * Carries out the shell's launches: by location number, by name or program path, and the message
 * composer with its command line. Each launch first goes through BeginLaunch, which frees memory
 * and then fires the navigate event, and is written to the shell log. The number overload hands
 * the real work to RunLocationAction.
 */
#include "application/shell_service/shell.h"

#include <string>

#include "application/shell/shell_state.h"
#include "application/shell_service/command_line_text.h"
#include "application/shell_service/location_actions.h"
#include "application/shell_service/shell_log.h"
#include "platform/ce/files/file_attributes.h"
#include "platform/ce/kernel/process.h"
#include "platform/ce/windows/windows.h"
#include "platform/shell/close_apps.h"

namespace Velora::Services {
namespace {

// 0x200000 bytes, 2 MB, for SHCloseApps to make free before a launch.
constexpr DWORD kMemoryForLaunch = 0x200000;
constexpr char16_t kLocationPrefix[] = u"ShellLocation::";

std::u16string TextOf(const Velora::string& text) { return std::u16string(text.view()); }

}  // namespace

zentrix::event<void(uint32_t)>& Shell::GetOnNavigateTo() { return OnNavigateToEvent(); }

void Shell::ReleaseLog() { SetLog(nullptr); }

void Shell::SetLog(Log::ScopedLogPtr log) { SetShellLog(std::move(log)); }

void Shell::BeginLaunch(uint32_t location) {
  SHCloseApps(kMemoryForLaunch);
  GetOnNavigateTo().Fire(location);
}

void Shell::NavigateTo(int32_t location, const Velora::string& argument) {
  // The line is written before the event fires, so it comes ahead of whatever listeners log; a
  // number without a table entry shows as "unknown".
  WriteTimedShellLine(u"Shellout Type: " + std::u16string(ShellLocationLogName(location)) + u" commandLine: " +
                      TextOf(argument));
  BeginLaunch(static_cast<uint32_t>(location));
  RunLocationAction(location, TextOf(argument));
}

void Shell::NavigateTo(const Velora::string& target, const Velora::string& arguments) {
  if (target.length() == 0) return;
  const std::u16string_view text = target.view();
  // A target that holds the prefix nowhere is a program: a path such as "app.exe" fires location 0
  // and is opened with the arguments.
  if (text.find(kLocationPrefix) == std::u16string_view::npos) {
    BeginLaunch(ShellLocation_Custom);
    WriteTimedShellLine(u"Opening custom process, application=" + TextOf(target) + u" commandline=" +
                        TextOf(arguments));
    SHELLEXECUTEINFO info{60, GetShellState().m_mainWindow.load(), target.c_str(), arguments.c_str(), SW_SHOWNORMAL};
    ShellExecuteEx(&info);
    return;
  }
  const std::u16string_view prefix(kLocationPrefix);
  // The prefix found elsewhere, as in "x ShellLocation::Clock", opens nothing.
  // "ShellLocation::Clock" goes to the number overload with the arguments, and a name that is
  // unknown or reachable by number only does nothing.
  if (!text.starts_with(prefix)) return;
  if (const auto location = ShellLocationByName(text.substr(prefix.size()))) NavigateTo(*location, arguments);
}

void Shell::ComposeMessage(const Velora::string& service, const Velora::string& to) {
  OpenComposer(u"-service " + QuotedWord(service.view()) + u" -to " + QuotedWord(to.view()));
}

void Shell::ComposeMessage(const Velora::string& service, const Velora::string& to, const Velora::string& subject,
                           const Velora::string& text) {
  OpenComposer(u"-service " + QuotedWord(service.view()) + u" -to " + QuotedWord(to.view()) + u" -subject " +
               QuotedWord(subject.view()) + u" -text " + QuotedWord(text.view()));
}

// Unlike ComposeNewMailMessage, this path fires the Messaging location and starts the composer
// with a new console.
void Shell::OpenComposer(const std::u16string& commandLine) {
  WriteTimedShellLine(u"Opening Compose Message.");
  BeginLaunch(ShellLocation_Messaging);
  CreateProcessW(u"tmail.exe", commandLine.c_str(), CREATE_NEW_CONSOLE);
}

bool Shell::IsFileExist(const Velora::string& path) {
  // Any path the attribute query answers for counts, directories included; an empty path is never
  // queried.
  return path.length() != 0 && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace Velora::Services
