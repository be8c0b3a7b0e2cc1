// Fitting photos into a 512 × 512 texture: 50 generated 3000 × 2000 JPEGs
// loaded through the image pool by AsyncImageLoader (the imaging decoder,
// shrinking while it decodes, then resampling), against libvips'
// vips_thumbnail of the same files into the same box, each written out to
// memory. Ours must be no slower.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "bench/bench_device_root.h"
#include "bench/bench_ui_thread.h"
#include "bench/generated_photos.h"
#include "bench/ratio_reporter.h"
#include "bench/task_completions.h"
#include "bench/vips_thumbnails.h"
#include "platform/ce/files/paths.h"
#include "platform/ce/text.h"
#include "platform/imaging/encoder.h"
#include "services/common/async/image_loader.h"
#include "services/media/io/async_image_loader.h"

// After the system's own headers: GLib defines TRUE and FALSE as macros.
#include <vips/vips.h>

namespace {

constexpr int kPhotos = 50;
constexpr int kBox = 512;

std::u16string PhotoPath(int index) { return u"\\Pictures\\photo" + ce::Utf8ToUtf16(std::to_string(index)) + u".jpg"; }

void WritePhotos() {
  std::filesystem::create_directories(*ce::MapPath(u"\\Pictures"));
  for (int i = 0; i < kPhotos; ++i)
    imaging::EncodeToFile(velora::bench::GeneratedPhoto(i), imaging::Codec::Jpeg, {90}, PhotoPath(i));
}

// The pool stops before the UI thread it posts to goes.
struct PoolOnUiThread {
  velora::bench::BenchUiThread ui;
  ~PoolOnUiThread() { Velora::IO::ImageLoader::Shutdown(); }
};

void VeloraImagePool(benchmark::State& state) {
  PoolOnUiThread pool;
  velora::bench::BenchUiThread& ui = pool.ui;
  std::vector<boost::intrusive_ptr<Velora::IO::AsyncImageLoader>> loaders;
  velora::bench::TaskCompletions counter;
  for (int i = 0; i < kPhotos; ++i) {
    loaders.emplace_back(new Velora::IO::AsyncImageLoader);
    loaders.back()->OnComplete.Connect(&counter, &velora::bench::TaskCompletions::Completed);
  }
  for (auto _ : state) {
    counter = {};
    for (int i = 0; i < kPhotos; ++i) loaders[static_cast<size_t>(i)]->BeginLoadFile(PhotoPath(i).c_str());
    ui.RunUntil([&counter] { return counter.completed == kPhotos; });
    if (counter.succeeded != kPhotos) state.SkipWithError("a photo did not load");
  }
  if (loaders[0]->GetImage()->GetWidth() != kBox) state.SkipWithError("not fitted into the box");
}

void VipsThumbnail(benchmark::State& state) {
  std::vector<std::string> files;
  for (int i = 0; i < kPhotos; ++i) files.push_back(ce::MapPath(PhotoPath(i))->string());
  velora::bench::MeasureVipsThumbnails(state, files, kBox, kBox, false);
}

BENCHMARK(VeloraImagePool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VipsThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (VIPS_INIT(argv[0]) != 0) return 1;
  // No cache of decoded files between rounds: each round decodes anew, as ours does.
  vips_cache_set_max(0);
  velora::bench::BenchDeviceRoot device;
  WritePhotos();
  const int result = velora::bench::RunWithRatios(
      argc, argv, {{"50 photos fitted into 512 x 512", "VeloraImagePool/real_time", "VipsThumbnail/real_time", 1.0}});
  vips_shutdown();
  return result;
}
