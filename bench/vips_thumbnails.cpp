/*
 * Times the libvips thumbnail baseline: each benchmark round thumbnails every file, with a centre
 * crop when asked, writes each result to a memory buffer and frees both, stopping at the first
 * failure with libvips' error text.
 */
#include "bench/vips_thumbnails.h"

#include <benchmark/benchmark.h>

// After the system's own headers: GLib defines TRUE and FALSE as macros.
#include <vips/vips.h>

namespace velora::bench {

namespace {

// Empty on success, else libvips' message.
std::string VipsThumbnails(const std::vector<std::string>& files, int width, int height, bool centreCrop) {
  for (const std::string& file : files) {
    VipsImage* thumbnail = nullptr;
    const int failed =
        centreCrop ? vips_thumbnail(
                         file.c_str(), &thumbnail, width, "height", height, "crop", VIPS_INTERESTING_CENTRE, nullptr)
                   : vips_thumbnail(file.c_str(), &thumbnail, width, "height", height, nullptr);
    // The first failing file ends the round, and the failure text is libvips' error buffer.
    if (failed != 0) return vips_error_buffer();
    size_t size = 0;
    // Writing to memory makes libvips compute the pixels, and DoNotOptimize keeps that buffer from
    // being optimised away.
    void* pixels = vips_image_write_to_memory(thumbnail, &size);
    benchmark::DoNotOptimize(pixels);
    g_free(pixels);
    g_object_unref(thumbnail);
  }
  return {};
}

}  // namespace

void MeasureVipsThumbnails(benchmark::State& state, const std::vector<std::string>& files, int width, int height,
                           bool centreCrop) {
  for (auto _ : state) {
    const std::string error = VipsThumbnails(files, width, height, centreCrop);
    if (!error.empty()) {
      // Returning at once after SkipWithError keeps the failed run from timing further rounds.
      state.SkipWithError(error.c_str());
      return;
    }
  }
}

}  // namespace velora::bench
