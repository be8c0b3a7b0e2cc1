/*
 * Writes one album diagnostic to the debug output: the local time, a fixed prefix and the
 * formatted message cut to kLongestMessage characters.
 */
#include "services/media/camera_album/album_log.h"

#include "platform/ce/debug_output.h"
#include "platform/ce/time/time_zone.h"

namespace Velora::Services::CameraAlbum {
namespace {

constexpr size_t kLongestMessage = 255;

}  // namespace

void WriteAlbumLog(const char16_t* format, std::span<const ce::FormatArg> args) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  std::u16string message = ce::FormatArgs(format, args);
  // Only the message is cut; the time and prefix are added on top of it.
  if (message.size() > kLongestMessage) message.resize(kLongestMessage);
  ce::WriteDebugText(ce::Format(u"%02d:%02d:%02d ", now.wHour, now.wMinute, now.wSecond) + u"Divuv Adovo: " + message +
                     u"\n");
}

}  // namespace Velora::Services::CameraAlbum
