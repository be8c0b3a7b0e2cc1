/*
 * Turns a video file into a thumbnail bitmap. VideoThumbnailer asks its frame grabber for a frame
 * while holding its mutex. CreateVideoThumbnail then wraps that frame's pixels as a raw bitmap for
 * an imaging-kit session, renders it into a buffer of kVideoThumbnailSide on each side, and writes
 * the buffer out with WriteBitmap. The frame owns the pixels the session reads, so it must outlive
 * the session within the call.
 */
#include "services/media/camera_album/video_thumbnail.h"

#include "services/media/camera_album/album_log.h"
#include "services/media/camera_album/bitmap_file.h"
#include "services/media/camera_album/session.h"

namespace Velora::Services::CameraAlbum {
namespace {

constexpr const char16_t* kSource = u"CZeqVideoThumnail";

}  // namespace

bool VideoThumbnailer::GrabThumbnail(std::u16string_view path, int32_t width, int32_t height,
                                     video_thumbnail::Frame& frame) {
  AlbumLog(u"CZeqVideoThumnail::GrabThumbnail(%s)", path);
  // The lock is held across the grabber call, so concurrent callers wait for each other rather
  // than using the component at once.
  std::lock_guard lock(mutex_);
  auto grabbed = grab_(path, width, height);
  if (!grabbed || grabbed->bits.empty()) {
    AlbumLog(u"CZeqVideoThumnail::GrabThumbnail return TRUE but get a NULL hBitmap !!!");
    return false;
  }
  // Only a frame that has pixels is moved out; on failure `frame` keeps whatever it held before.
  frame = std::move(*grabbed);
  return true;
}

bool CreateVideoThumbnail(imaging_kit::ImagingKit& kit, VideoThumbnailer& thumbnailer, std::u16string_view path,
                          SourceSize& source, std::vector<uint8_t>& bitmap) {
  // Cleared first, so a failed grab reports 0 × 0. After a grab it holds the frame's size even
  // when that size is rejected just below.
  source = {};
  video_thumbnail::Frame frame;
  if (!thumbnailer.GrabThumbnail(path, kVideoThumbnailSide, kVideoThumbnailSide, frame)) return false;
  AlbumLog(u"%s %d %d %d", path, frame.bitsPerPixel, frame.width, frame.height);
  source = {frame.width, frame.height};
  if (frame.width <= 0 || frame.height <= 0) {
    AlbumLog(u"ERROR %s %s %d", path, kSource, __LINE__);
    return false;
  }
  // The memory points into frame.bits without a copy. frame is declared before session, so it is
  // destroyed after the session that reads it.
  imaging_kit::Memory memory{static_cast<uint32_t>(frame.bits.size()), frame.bits.data()};
  // A 16-bit frame is read as RGB565; every other depth is read as true colour.
  const int32_t format = frame.bitsPerPixel == 16 ? imaging_kit::kColorRgb565 : imaging_kit::kColorTrueColour;
  Session session(kit);
  if (!session.OpenRawBitmap({&memory, frame.width, frame.height, frame.stride, format})) return false;
  Buffer buffer;
  if (!buffer.Allocate(kVideoThumbnailSide, kVideoThumbnailSide)) return false;
  if (const auto result = kit.Render(session.handle(), buffer.Target(), 1); result != imaging_kit::kOk) {
    AlbumLog(u"ERROR %d %s %d", result, kSource, __LINE__);
    return false;
  }
  return WriteBitmap(buffer.width, buffer.height, buffer.pixels.data(), buffer.stride, bitmap);
}

}  // namespace Velora::Services::CameraAlbum
