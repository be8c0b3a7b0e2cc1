// How the shell's scripts leave the shell: the platform's own screens and
// other programs opened by location or by name, messages composed, a picture
// picked, DRM rights checked, and a few gestures counted for usage
// statistics. Everything is static: the service has no state but its event
// and its log channel. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "application/shell_service/shell_location.h"
#include "foundation/events/event.h"
#include "foundation/log/log.h"
#include "foundation/strings/bstring.h"

namespace Velora::Services {

class Shell {
 public:
  Shell() = delete;

  // The location as numbered in ShellLocation.
  static void NavigateTo(int32_t location, const Velora::string& argument);
  // "ShellLocation::" and a name opens that location; any other target is a
  // program, opened with the arguments; an empty target does nothing.
  static void NavigateTo(const Velora::string& target, const Velora::string& arguments);
  static void ComposeMessage(const Velora::string& service, const Velora::string& to);
  static void ComposeMessage(const Velora::string& service, const Velora::string& to, const Velora::string& subject,
                             const Velora::string& text);
  // The picked picture's path; "" when nothing was picked, or when a
  // protected picture's rights cannot be had.
  static Velora::string PickPicture(bool acceptProtected, const Velora::string& initialDirectory);
  // False also when the platform cannot tell whether the file is protected.
  static bool HaveDRMRightsToFile(const Velora::string& path, bool allowUserInterface);
  static bool IsFileExist(const Velora::string& path);
  // Fired with the location before every launch (0 for a program by name),
  // and by the services that open a platform screen themselves.
  static zentrix::event<void(uint32_t)>& GetOnNavigateTo();
  // Kinds 0 to 6 count a gesture in the registry; others do nothing.
  static void LogUserBehavior(int32_t kind);

  // The application's "Shell" channel; null takes it back.
  static void SetLog(Log::ScopedLogPtr log);

  // The channel let go at exit if an application still held it.
  static void ReleaseLog();

 private:
  // What every launch does first: memory made free, then the event.
  static void BeginLaunch(uint32_t location);
  static void OpenComposer(const std::u16string& commandLine);
};

}  // namespace Velora::Services
