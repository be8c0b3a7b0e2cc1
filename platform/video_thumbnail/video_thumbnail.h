// A still picture of a video file, as the phone's video-thumbnail component
// gave it: decoded by ffmpegthumbnailer from a frame some way into the clip.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ce/annotated_mutex.h"

namespace video_thumbnail {

// Top-down rows of B, G, R bytes, `stride` bytes apart.
struct Frame {
  int32_t bitsPerPixel = 24;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
  std::vector<uint8_t> bits;
};

struct ThumbnailerFunctions;

// The installed decoder library.
inline constexpr char kThumbnailerLibrary[] = "libffmpegthumbnailer.so.4";

// The decoder library of that name, opened by the first frame asked of it
// rather than at start: it brings some 160 libraries of codecs with it, which
// a shell that shows no video never needs.
class Thumbnailer {
 public:
  explicit Thumbnailer(std::string library);
  ~Thumbnailer();
  Thumbnailer(const Thumbnailer&) = delete;
  Thumbnailer& operator=(const Thumbnailer&) = delete;

  // The frame at most width × height (proportions kept) of the video at the
  // CE path; nothing when the path leaves the device, the file is missing or
  // no frame can be decoded. Nothing as well when the library cannot be
  // loaded, which the debug output says; the next frame asked for tries
  // again, so that a library installed meanwhile is found (a failed load
  // costs a search of the library path, and frames are asked for rarely).
  std::optional<Frame> Grab(std::u16string_view cePath, int32_t width, int32_t height);

 private:
  const ThumbnailerFunctions* Open();

  const std::string library_;
  // Guards functions_: one caller loads the library while the others wait;
  // once loaded, the functions never change.
  ce::Mutex mutex_;
  std::unique_ptr<const ThumbnailerFunctions> functions_ GUARDED_BY(mutex_);
};

// A frame through the process's one Thumbnailer of the installed library.
std::optional<Frame> GrabThumbnail(std::u16string_view cePath, int32_t width, int32_t height);

}  // namespace video_thumbnail
