// The maker's companion programs, the operator edition's stock program and
// the video-site client: where each is on the phone and the window by which
// a running one is found. The one table of them; the README lists it too.
#pragma once

#include "application/shell_service/shell_location.h"

namespace Velora::Services {

struct CompanionProgram {
  ShellLocation location;  // the first location that opens it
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

// The row of the program a location opens (the video-site client for each
// of its locations).
constexpr const CompanionProgram& CompanionFor(ShellLocation location) {
  if (location >= ShellLocation_YouTubeChannel) location = ShellLocation_YouTubeChannel;
  for (const CompanionProgram& program : kCompanionPrograms) {
    if (program.location == location) return program;
  }
  return kCompanionPrograms[0];
}

}  // namespace Velora::Services
