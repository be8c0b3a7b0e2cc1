/*
 * Implements Session's openers over the imaging kit, plus the Buffer render target. Each opener
 * calls Close first, then opens a kit session from a file, an EXIF thumbnail block, a scaled raw
 * copy or a caller's pixel description. It hands the kit's result to TakeSize, which reads the
 * size, or logs and closes through Fail. Close releases the kit session, the EXIF block and the
 * scaled pixels together, since the session may point into them.
 */
#include "services/media/camera_album/session.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/ce/files/paths.h"
#include "platform/imaging/decoder.h"
#include "platform/imaging/host_file.h"
#include "platform/imaging/scale.h"
#include "platform/imaging_kit/render.h"
#include "services/media/camera_album/album_log.h"

namespace Velora::Services::CameraAlbum {
namespace {

constexpr const char16_t* kSessionSource = u"caps\\Session";
constexpr const char16_t* kBufferSource = u"caps\\Buffer";

// Rounds to nearest and caps the side at the kit's kMaxSide.
int32_t RoundedSide(float length) { return std::min(static_cast<int32_t>(length + 0.5f), imaging_kit::kMaxSide); }

}  // namespace

void Session::Close() {
  width_ = 0;
  height_ = 0;
  if (session_) kit_.Close(session_);
  session_ = nullptr;
  if (exifBlock_.data) kit_.FreeMemory(exifBlock_);
  exifBlock_ = {};
  // shrink_to_fit returns the scaled copy's memory now rather than when the Session is destroyed.
  scaledPixels_.clear();
  scaledPixels_.shrink_to_fit();
  raw_ = {};
  rawBitmap_ = {};
}

void Session::Fail(imaging_kit::KitResult result, int line) {
  AlbumLog(u"ERROR %d %s %d", result, kSessionSource, line);
  Close();
}

bool Session::TakeSize(imaging_kit::KitResult opened, int line) {
  if (opened != imaging_kit::kOk) {
    Fail(opened, line);
    return false;
  }
  imaging_kit::ImageSize size;
  if (const auto result = kit_.GetSize(session_, size); result != imaging_kit::kOk) {
    Fail(result, __LINE__);
    return false;
  }
  width_ = size.width;
  height_ = size.height;
  return true;
}

bool Session::OpenFile(std::u16string_view path, int32_t type) {
  Close();
  return TakeSize(kit_.OpenFile(path, type, session_), __LINE__);
}

bool Session::OpenWithVendorData(std::u16string_view path, int32_t type) {
  Close();
  // A missing vendor segment returns false without logging, and the caller's Open then tries the
  // next source.
  if (kit_.ReadVendorSegment(path) != imaging_kit::kOk) return false;
  return TakeSize(kit_.OpenFile(path, type, session_), __LINE__);
}

bool Session::OpenExifThumbnail(std::u16string_view path, int32_t type) {
  Close();
  if (const auto result = kit_.ReadExifThumbnail(path, exifBlock_); result != imaging_kit::kOk) {
    Fail(result, __LINE__);
    return false;
  }
  return TakeSize(kit_.OpenMemory({exifBlock_.data, exifBlock_.length}, type, session_), __LINE__);
}

bool Session::OpenScaled(std::u16string_view path) {
  Close();
  const auto host = ce::MapPath(path);
  std::vector<uint8_t> bytes;
  imaging::Size source;
  if (!host || FAILED(imaging::ReadHostFile(*host, bytes)) || FAILED(imaging::ReadImageSize(bytes, source)) ||
      source.width <= 0 || source.height <= 0) {
    AlbumLog(u"ERROR %s %s %d", path, kSessionSource, __LINE__);
    return false;
  }
  const float ratio = static_cast<float>(source.width) / static_cast<float>(source.height);
  // Example: 4000 × 3000 gives ratio 1.333 and a 341 × 256 copy; 3000 × 4000 gives 256 × 341.
  const imaging::Size size = ratio >= 1.0f ? imaging::Size{RoundedSide(kScaledShortSide * ratio), kScaledShortSide}
                                           : imaging::Size{kScaledShortSide, RoundedSide(kScaledShortSide / ratio)};
  imaging::Bitmap decoded;
  imaging::Bitmap scaled;
  if (FAILED(imaging::DecodeImageCovering(bytes, size, decoded)) ||
      FAILED(imaging::ScaleBilinear(decoded, size, scaled))) {
    AlbumLog(u"ERROR %s %s %d", path, kSessionSource, __LINE__);
    return false;
  }
  // Rows are padded to four bytes: width 341 gives 682 bytes, rounded up to 684.
  const int32_t stride = (size.width * 2 + 3) / 4 * 4;
  scaledPixels_.assign(static_cast<size_t>(stride) * static_cast<size_t>(size.height), 0);
  // raw_ and rawBitmap_ are members, not locals, because the kit session opened from rawBitmap_
  // keeps pointing at them and the pixels until Close.
  raw_ = {static_cast<uint32_t>(scaledPixels_.size()), scaledPixels_.data()};
  rawBitmap_ = {&raw_, size.width, size.height, stride, imaging_kit::kColorRgb565};
  if (FAILED(imaging_kit::WriteRgb565(scaled, 0, 0, rawBitmap_))) {
    Fail(imaging_kit::kErrorArgument, __LINE__);
    return false;
  }
  return TakeSize(kit_.OpenRawBitmap(&rawBitmap_, session_), __LINE__);
}

bool Session::OpenRawBitmap(const imaging_kit::PixelDescription& raw) {
  Close();
  // Only the description is copied; the pixels it points to stay the caller's and must outlive the
  // session.
  rawBitmap_ = raw;
  return TakeSize(kit_.OpenRawBitmap(&rawBitmap_, session_), __LINE__);
}

bool Buffer::Allocate(int32_t w, int32_t h) {
  width = w;
  height = h;
  stride = (w * 2 + 3) / 4 * 4;
  try {
    pixels.assign(static_cast<size_t>(stride) * static_cast<size_t>(h), 0);
  } catch (const std::bad_alloc&) {
    AlbumLog(u"ERROR %s %d", kBufferSource, 38);
    return false;
  }
  memory = {static_cast<uint32_t>(pixels.size()), pixels.data()};
  return true;
}

// The target points at this Buffer's memory member, so the Buffer must stay in place and alive
// while the kit renders into it.
imaging_kit::PixelDescription Buffer::Target() { return {&memory, width, height, stride, imaging_kit::kColorRgb565}; }

}  // namespace Velora::Services::CameraAlbum
