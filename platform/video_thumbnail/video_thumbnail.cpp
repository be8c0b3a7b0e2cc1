#include "platform/video_thumbnail/video_thumbnail.h"

#include <libffmpegthumbnailer/videothumbnailerc.h>

#include <filesystem>
#include <memory>

#include "platform/ce/files/paths.h"

namespace video_thumbnail {
namespace {

struct ThumbnailerRelease {
  void operator()(video_thumbnailer* thumbnailer) const { video_thumbnailer_destroy(thumbnailer); }
};

struct ImageDataRelease {
  void operator()(image_data* data) const { video_thumbnailer_destroy_image_data(data); }
};

// The decoder's complaints about damaged clips are failures here, not noise
// on the terminal.
void Quiet(ThumbnailerLogLevel, const char*) {}

}  // namespace

std::optional<Frame> GrabThumbnail(std::u16string_view cePath, int32_t width, int32_t height) {
  const auto host = ce::MapPath(cePath);
  std::error_code error;
  if (!host || !std::filesystem::is_regular_file(*host, error) || width < 1 || height < 1) return std::nullopt;
  std::unique_ptr<video_thumbnailer, ThumbnailerRelease> thumbnailer(video_thumbnailer_create());
  std::unique_ptr<image_data, ImageDataRelease> data(video_thumbnailer_create_image_data());
  if (!thumbnailer || !data) return std::nullopt;
  video_thumbnailer_set_log_callback(thumbnailer.get(), &Quiet);
  thumbnailer->thumbnail_image_type = Rgb;
  thumbnailer->maintain_aspect_ratio = 1;
  video_thumbnailer_set_size(thumbnailer.get(), width, height);
  if (video_thumbnailer_generate_thumbnail_to_buffer(thumbnailer.get(), host->c_str(), data.get()) != 0) {
    return std::nullopt;
  }
  const int32_t w = data->image_data_width;
  const int32_t h = data->image_data_height;
  if (w < 1 || h < 1 || !data->image_data_ptr || data->image_data_size < w * h * 3) return std::nullopt;
  Frame frame;
  frame.width = w;
  frame.height = h;
  frame.stride = (w * 3 + 3) / 4 * 4;
  frame.bits.assign(static_cast<size_t>(frame.stride) * static_cast<size_t>(h), 0);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* from = data->image_data_ptr + static_cast<size_t>(y) * static_cast<size_t>(w) * 3;
    uint8_t* to = frame.bits.data() + static_cast<size_t>(y) * static_cast<size_t>(frame.stride);
    for (int32_t x = 0; x < w; ++x) {
      to[x * 3] = from[x * 3 + 2];
      to[x * 3 + 1] = from[x * 3 + 1];
      to[x * 3 + 2] = from[x * 3];
    }
  }
  return frame;
}

}  // namespace video_thumbnail
