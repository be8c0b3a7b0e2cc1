/*
 * Opens the thumbnailer library through ce::RunTimeLibrary and fills each function pointer of a
 * table by its exported name. The individual lookups are not checked; Keep decides at the end
 * whether the library and every function were found.
 */
#include "platform/video_thumbnail/thumbnailer_functions.h"

#include "platform/ce/run_time_library.h"

namespace video_thumbnail {

std::unique_ptr<const ThumbnailerFunctions> LoadThumbnailerFunctions(const std::string& library) {
  ce::RunTimeLibrary opened(u"Video thumbnail", library);
  auto functions = std::make_unique<ThumbnailerFunctions>();
  opened.Find("video_thumbnailer_create", functions->create);
  opened.Find("video_thumbnailer_destroy", functions->destroy);
  opened.Find("video_thumbnailer_create_image_data", functions->createImageData);
  opened.Find("video_thumbnailer_destroy_image_data", functions->destroyImageData);
  opened.Find("video_thumbnailer_set_log_callback", functions->setLogCallback);
  opened.Find("video_thumbnailer_set_size", functions->setSize);
  opened.Find("video_thumbnailer_generate_thumbnail_to_buffer", functions->generateToBuffer);
  // When Keep fails, the partly filled table is freed with its unique_ptr and null is returned, so
  // a caller never gets a table with missing functions.
  if (!opened.Keep()) return nullptr;
  return functions;
}

}  // namespace video_thumbnail
