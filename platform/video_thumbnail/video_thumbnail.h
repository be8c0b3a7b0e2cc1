// A still picture of a video file, as the phone's video-thumbnail component
// gave it: decoded by ffmpegthumbnailer from a frame some way into the clip.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace video_thumbnail {

// Top-down rows of B, G, R bytes, `stride` bytes apart.
struct Frame {
  int32_t bitsPerPixel = 24;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
  std::vector<uint8_t> bits;
};

// The frame at most width × height (proportions kept) of the video at the CE
// path; nothing when the path leaves the device, the file is missing or no
// frame can be decoded.
std::optional<Frame> GrabThumbnail(std::u16string_view cePath, int32_t width, int32_t height);

}  // namespace video_thumbnail
