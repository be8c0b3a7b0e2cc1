// A video's thumbnail: a frame from the platform's video-thumbnail component,
// rendered at 256 × 256 through the imaging kit into a 16-bit bitmap file.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/imaging_kit/imaging_kit.h"
#include "platform/video_thumbnail/video_thumbnail.h"
#include "services/media/camera_album/image_thumbnail.h"

namespace Velora::Services::CameraAlbum {

using FrameGrabber =
    std::function<std::optional<video_thumbnail::Frame>(std::u16string_view cePath, int32_t width, int32_t height)>;

// The component, one call at a time.
class VideoThumbnailer {
 public:
  explicit VideoThumbnailer(FrameGrabber grab = &video_thumbnail::GrabThumbnail) : grab_(std::move(grab)) {}

  // False, logged, without a frame.
  bool GrabThumbnail(std::u16string_view path, int32_t width, int32_t height, video_thumbnail::Frame& frame);

 private:
  std::mutex mutex_;  // serialises use of the component
  FrameGrabber grab_;
};

// The side of a video's thumbnail.
inline constexpr int32_t kVideoThumbnailSide = 256;

// `source` is the frame's size; false, logged, with `bitmap` untouched.
bool CreateVideoThumbnail(imaging_kit::ImagingKit& kit, VideoThumbnailer& thumbnailer, std::u16string_view path,
                          SourceSize& source, std::vector<uint8_t>& bitmap);

}  // namespace Velora::Services::CameraAlbum
