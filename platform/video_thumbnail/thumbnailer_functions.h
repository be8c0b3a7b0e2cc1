// The few C functions of ffmpegthumbnailer that a frame takes, looked up in
// the library at run time. Only its C interface is used, so that the
// library's C++ ABI never matters here.
#pragma once

#include <libffmpegthumbnailer/videothumbnailerc.h>

#include <memory>
#include <string>

namespace video_thumbnail {

struct ThumbnailerFunctions {
  decltype(&video_thumbnailer_create) create;
  decltype(&video_thumbnailer_destroy) destroy;
  decltype(&video_thumbnailer_create_image_data) createImageData;
  decltype(&video_thumbnailer_destroy_image_data) destroyImageData;
  decltype(&video_thumbnailer_set_log_callback) setLogCallback;
  decltype(&video_thumbnailer_set_size) setSize;
  decltype(&video_thumbnailer_generate_thumbnail_to_buffer) generateToBuffer;
};

// Opens the library of that name and finds every function in it. When it
// cannot be opened or lacks one, one debug line names the library and the
// loader's reason, nothing stays loaded and the answer is null. An opened
// library stays loaded for the life of the process: its codecs keep state of
// their own that no caller can tell is unused.
std::unique_ptr<const ThumbnailerFunctions> LoadThumbnailerFunctions(const std::string& library);

}  // namespace video_thumbnail
