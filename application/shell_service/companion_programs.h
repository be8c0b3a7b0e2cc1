// The maker's companion programs, the operator edition's stock program and
// the video-site client: where each is on the phone and the window by which
// a running one is found. The one table of them; the README lists it too.
#pragma once

#include "application/shell_service/shell_location.h"

namespace Velora::Services {

struct CompanionProgram {
  ShellLocation location;  // the location that opens it (the first of the video client's)
  const char16_t* program;
  const char16_t* windowClass;  // null: never looked for
  const char16_t* windowTitle;  // null: any title
};

inline constexpr CompanionProgram kCompanionPrograms[] = {
    {ShellLocation_WiFi, u"\\Windows\\ZeqWlan.exe", nullptr, nullptr},
    {ShellLocation_Album, u"\\Windows\\ZeqAlbum.exe", u"ZeqAlbum", nullptr},
    {ShellLocation_Camera, u"\\Windows\\ZeqCamera.exe", nullptr, nullptr},
    {ShellLocation_SIMManager, u"\\Windows\\ZeqSimManager.exe", nullptr, nullptr},
    {ShellLocation_Ferolund, u"\\Windows\\ZeqAudio.exe", nullptr, nullptr},
    {ShellLocation_MuteExe, u"\\Windows\\ZeqMute.exe", nullptr, nullptr},
    {ShellLocation_GroupSending, u"\\Windows\\ZeqGroupSms.exe", nullptr, nullptr},
    {ShellLocation_KSTLStock, u"\\Windows\\ZeqStock.exe", u"Dialog", u"ZeqStock"},
    {ShellLocation_YouTubeChannel, u"\\Windows\\ZeqVideo.exe", u"ZeqVideo", u"YouTube"},
};

// The row of the program a location opens; a location without one does not
// compile.
consteval const CompanionProgram& CompanionFor(ShellLocation location) {
  for (const CompanionProgram& program : kCompanionPrograms) {
    if (program.location == location) return program;
  }
  throw "no companion program opens at this location";
}

}  // namespace Velora::Services
