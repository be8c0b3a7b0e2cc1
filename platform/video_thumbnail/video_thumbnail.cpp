/*
 * Turns a video file at a CE path into a top-down B, G, R frame. Grab maps the path to a host file
 * and loads the decoder library once, under the mutex, through Open. It then makes a thumbnailer
 * and an image buffer, each released through that same library, and asks for an RGB thumbnail that
 * keeps the clip's proportions. FrameOf copies the result into a padded Frame.
 */
#include "platform/video_thumbnail/video_thumbnail.h"

#include <filesystem>

#include "platform/ce/files/paths.h"
#include "platform/video_thumbnail/thumbnailer_functions.h"

namespace video_thumbnail {
namespace {

// The decoder's complaints about damaged clips are failures here, not noise
// on the terminal.
void Quiet(ThumbnailerLogLevel, const char*) {}

// The decoder's RGB rows as the frame's top-down B, G, R rows on 4-byte strides.
std::optional<Frame> FrameOf(const image_data& data) {
  const int32_t w = data.image_data_width;
  const int32_t h = data.image_data_height;
  // The buffer must hold w × h tightly packed 3-byte pixels.
  if (w < 1 || h < 1 || !data.image_data_ptr || data.image_data_size < w * h * 3) return std::nullopt;
  Frame frame;
  frame.width = w;
  frame.height = h;
  // Rounds each row up to a multiple of 4 bytes, e.g. w = 5 gives 15 bytes, then (15 + 3) / 4 * 4
  // = 16.
  frame.stride = (w * 3 + 3) / 4 * 4;
  // Zero-filled, so the padding bytes at each row's end stay 0.
  frame.bits.assign(static_cast<size_t>(frame.stride) * static_cast<size_t>(h), 0);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* from = data.image_data_ptr + static_cast<size_t>(y) * static_cast<size_t>(w) * 3;
    uint8_t* to = frame.bits.data() + static_cast<size_t>(y) * static_cast<size_t>(frame.stride);
    for (int32_t x = 0; x < w; ++x) {
      // The decoder gives R, G, B; the frame keeps B, G, R, so the outer bytes swap.
      to[x * 3] = from[x * 3 + 2];
      to[x * 3 + 1] = from[x * 3 + 1];
      to[x * 3 + 2] = from[x * 3];
    }
  }
  return frame;
}

}  // namespace

Thumbnailer::Thumbnailer(std::string library) : library_(std::move(library)) {}

Thumbnailer::~Thumbnailer() = default;

const ThumbnailerFunctions* Thumbnailer::Open() {
  ce::MutexLock lock(mutex_);
  // A failed load leaves functions_ null, so the next call tries again.
  if (!functions_) functions_ = LoadThumbnailerFunctions(library_);
  return functions_.get();
}

std::optional<Frame> Thumbnailer::Grab(std::u16string_view cePath, int32_t width, int32_t height) {
  const auto host = ce::MapPath(cePath);
  std::error_code error;
  if (!host || !std::filesystem::is_regular_file(*host, error) || width < 1 || height < 1) return std::nullopt;
  const ThumbnailerFunctions* library = Open();
  if (!library) return std::nullopt;
  const auto thumbnailerRelease = [library](video_thumbnailer* thumbnailer) { library->destroy(thumbnailer); };
  const auto dataRelease = [library](image_data* data) { library->destroyImageData(data); };
  std::unique_ptr<video_thumbnailer, decltype(thumbnailerRelease)> thumbnailer(library->create(), thumbnailerRelease);
  std::unique_ptr<image_data, decltype(dataRelease)> data(library->createImageData(), dataRelease);
  // Either allocation failing ends the grab.
  if (!thumbnailer || !data) return std::nullopt;
  library->setLogCallback(thumbnailer.get(), &Quiet);
  thumbnailer->thumbnail_image_type = Rgb;
  thumbnailer->maintain_aspect_ratio = 1;
  library->setSize(thumbnailer.get(), width, height);
  // Any nonzero answer from the decoder counts as no frame.
  if (library->generateToBuffer(thumbnailer.get(), host->c_str(), data.get()) != 0) return std::nullopt;
  return FrameOf(*data);
}

std::optional<Frame> GrabThumbnail(std::u16string_view cePath, int32_t width, int32_t height) {
  // Made on the first call; the library itself loads only when Grab reaches Open.
  static Thumbnailer installed(kThumbnailerLibrary);
  return installed.Grab(cePath, width, height);
}

}  // namespace video_thumbnail
