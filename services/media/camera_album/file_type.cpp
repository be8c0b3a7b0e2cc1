/*
 * Classifies a path by its extension, compared ASCII-case-insensitively and over at most five
 * characters. No dot gives a still picture, "wmv" is skipped, five video extensions give kVideo,
 * "gif" gives kGif, and anything else is a still picture.
 */
#include "services/media/camera_album/file_type.h"

#include <algorithm>

#include "services/media/camera_album/album_item.h"

namespace Velora::Services::CameraAlbum {
namespace {

// Only the first five characters of an extension are compared.
constexpr size_t kComparedExtension = 5;

bool SameWithoutCase(std::u16string_view a, std::u16string_view b) {
  const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

}  // namespace

int32_t GetFileType(std::u16string_view path) {
  const size_t dot = path.rfind(u'.');
  if (dot == std::u16string_view::npos) return kStillPicture;
  // substr stops at the end of the path, so "mp4" stays whole, while "avi123" is cut to "avi12"
  // and matches nothing.
  const std::u16string_view extension = path.substr(dot + 1, kComparedExtension);
  if (SameWithoutCase(extension, u"wmv")) return kSkippedType;
  for (const std::u16string_view video : {u"avi", u"3gp", u"mp4", u"skm", u"3g2"}) {
    if (SameWithoutCase(extension, video)) return kVideo;
  }
  return SameWithoutCase(extension, u"gif") ? kGif : kStillPicture;
}

}  // namespace Velora::Services::CameraAlbum
