/*
 * Builds a picture's thumbnail bitmap. It asks the kit for the file type and EXIF orientation,
 * opens a Session on the first source Open accepts, applies the quarter turn, and crops to
 * LayoutThumbnail's layout. It then renders into a 5-6-5 Buffer, paints a one-pixel white border
 * and writes the result with WriteBitmap. Every failure is logged with kSource and returns false,
 * and the Session closes itself on any return.
 */
#include "services/media/camera_album/image_thumbnail.h"

#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/ce/files/paths.h"
#include "services/media/camera_album/album_log.h"
#include "services/media/camera_album/bitmap_file.h"
#include "services/media/camera_album/session.h"
#include "services/media/camera_album/thumbnail_layout.h"

namespace Velora::Services::CameraAlbum {
namespace {

constexpr const char16_t* kSource = u"CZeqAlbumModule";

// Quarter turns clockwise that show the picture upright, from its EXIF
// Orientation; 0 for any other value or when there is none.
int32_t QuarterTurnsOf(imaging_kit::ImagingKit& kit, std::u16string_view path) {
  // A failed EXIF read gives 0 turns rather than failing the thumbnail.
  int32_t orientation = 1;
  if (kit.ReadExifOrientation(path, orientation) != imaging_kit::kOk) return 0;
  switch (orientation) {
    case 3: return 2;
    case 6: return 1;
    case 8: return 3;
    default: return 0;
  }
}

int32_t TurnCode(int32_t quarterTurns) {
  switch (quarterTurns) {
    case 1: return imaging_kit::kTurn90;
    case 2: return imaging_kit::kTurn180;
    default: return imaging_kit::kTurn270;
  }
}

bool IsLargerThanScaledCopy(std::u16string_view path) {
  const auto host = ce::MapPath(path);
  std::error_code error;
  // The error check matters: on error, file_size returns -1 as uintmax_t, which would pass the
  // size test. An unmapped or unreadable path therefore counts as not large.
  return host && std::filesystem::file_size(*host, error) > kScaledCopyAbove && !error;
}

bool Open(Session& session, std::u16string_view path, int32_t type) {
  // JPEGs try sources in order: the vendor segment, the embedded EXIF thumbnail, then a scaled
  // copy for files above kScaledCopyAbove bytes. The first that opens wins. Everything else,
  // including a small JPEG with neither, opens the whole file.
  if (type == imaging_kit::kJpeg && (session.OpenWithVendorData(path, type) || session.OpenExifThumbnail(path, type) ||
                                     (IsLargerThanScaledCopy(path) && session.OpenScaled(path)))) {
    return true;
  }
  return session.OpenFile(path, type);
}

void Turn(imaging_kit::ImagingKit& kit, imaging_kit::Session* session, int32_t quarterTurns) {
  // Each call runs only if the one before succeeded, and one log reports the first failing result;
  // the thumbnail goes on either way.
  imaging_kit::KitResult result = kit.AddQuarterTurn(session);
  if (result == imaging_kit::kOk) result = kit.SetQuarterTurn(session, TurnCode(quarterTurns));
  if (result == imaging_kit::kOk) result = kit.EndQuarterTurn(session);
  if (result != imaging_kit::kOk) AlbumLog(u"ERROR %d %s %d", result, kSource, __LINE__);
}

void DrawWhiteFrame(Buffer& buffer) {
  // At two bytes per pixel, this fills the first row, the last row, and the first and last pixel
  // of every row with 0xFF, which is white in 5-6-5.
  std::memset(buffer.pixels.data(), 0xFF, static_cast<size_t>(buffer.width) * 2);
  std::memset(buffer.pixels.data() + static_cast<size_t>(buffer.height - 1) * static_cast<size_t>(buffer.stride),
              0xFF,
              static_cast<size_t>(buffer.width) * 2);
  for (int32_t y = 0; y < buffer.height; ++y) {
    uint8_t* row = buffer.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(buffer.stride);
    std::memset(row, 0xFF, 2);
    std::memset(row + static_cast<size_t>(buffer.width - 1) * 2, 0xFF, 2);
  }
}

}  // namespace

bool CreateImageThumbnail(imaging_kit::ImagingKit& kit, std::u16string_view path, SourceSize& source,
                          std::vector<uint8_t>& bitmap) {
  source = {};
  int32_t type = 0;
  if (const auto result = kit.FileTypeOf(path, type); result != imaging_kit::kOk) {
    AlbumLog(u"ERROR %d %s %d", result, kSource, __LINE__);
    return false;
  }
  const int32_t quarterTurns = QuarterTurnsOf(kit, path);
  Session session(kit);
  if (!Open(session, path, type)) {
    AlbumLog(u"ERROR %s %s %d", path, kSource, __LINE__);
    return false;
  }
  kit.SetDecoderOption(session.handle(), 0);
  int32_t width = session.width();
  int32_t height = session.height();
  // Sizes are those of the upright picture: an orientation-6 photo of 640 × 480 reports 480 × 640
  // and is laid out as portrait.
  if (quarterTurns % 2 == 1) std::swap(width, height);
  source = {width, height};
  if (width <= 0 || height <= 0) {
    AlbumLog(u"ERROR %s %s %d", path, kSource, __LINE__);
    return false;
  }
  kit.SetScaleMode(session.handle(), 0);
  if (quarterTurns != 0) Turn(kit, session.handle(), quarterTurns);
  const ThumbnailLayout layout = LayoutThumbnail(width, height);
  if (layout.crop) {
    const Crop& crop = *layout.crop;
    if (const auto result = kit.AddCrop(session.handle(), crop.x, crop.y, crop.width, crop.height);
        result != imaging_kit::kOk) {
      AlbumLog(u"ERROR %d %s %d", result, kSource, __LINE__);
    }
  }
  Buffer buffer;
  if (!buffer.Allocate(layout.width, layout.height)) return false;
  if (const auto result = kit.Render(session.handle(), buffer.Target(), 1); result != imaging_kit::kOk) {
    AlbumLog(u"ERROR %d %s %d", result, kSource, __LINE__);
    return false;
  }
  DrawWhiteFrame(buffer);
  if (!WriteBitmap(buffer.width, buffer.height, buffer.pixels.data(), buffer.stride, bitmap)) {
    AlbumLog(u"ERROR %s %s %d", path, kSource, __LINE__);
    return false;
  }
  return true;
}

}  // namespace Velora::Services::CameraAlbum
