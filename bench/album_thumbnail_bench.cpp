// The album's thumbnails of 50 generated 3000 × 2000 JPEGs (each above
// 614400 bytes and without an EXIF thumbnail, so each is opened from a
// scaled copy) against libvips' vips_thumbnail of the same files, a 256 × 256
// centre crop, each written out to memory. Ours must be no slower.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_device_root.h"
#include "bench/generated_photos.h"
#include "bench/ratio_reporter.h"
#include "bench/vips_thumbnails.h"
#include "platform/ce/files/paths.h"
#include "platform/ce/text.h"
#include "platform/imaging/encoder.h"
#include "platform/imaging_kit/device_imaging_kit.h"
#include "services/media/camera_album/image_thumbnail.h"
#include "services/media/camera_album/kit_allocation.h"

// After the system's own headers: GLib defines TRUE and FALSE as macros.
#include <vips/vips.h>

namespace {

using Velora::Services::CameraAlbum::kScaledCopyAbove;

constexpr int kPhotos = 50;
constexpr int kSide = 256;

std::u16string PhotoPath(int index) { return u"\\Album\\photo" + ce::Utf8ToUtf16(std::to_string(index)) + u".jpg"; }

bool WritePhotos() {
  std::filesystem::create_directories(*ce::MapPath(u"\\Album"));
  for (int i = 0; i < kPhotos; ++i) {
    if (FAILED(imaging::EncodeToFile(velora::bench::GeneratedPhoto(i), imaging::Codec::Jpeg, {90}, PhotoPath(i))) ||
        std::filesystem::file_size(*ce::MapPath(PhotoPath(i))) <= kScaledCopyAbove) {
      return false;
    }
  }
  return true;
}

void AlbumThumbnails(benchmark::State& state) {
  imaging_kit::DeviceImagingKit kit(Velora::Services::CameraAlbum::ProgramAllocationHooks());
  for (auto _ : state) {
    for (int i = 0; i < kPhotos; ++i) {
      Velora::Services::CameraAlbum::SourceSize source;
      std::vector<uint8_t> bitmap;
      if (!Velora::Services::CameraAlbum::CreateImageThumbnail(kit, PhotoPath(i), source, bitmap)) {
        state.SkipWithError("a thumbnail failed");
        return;
      }
      benchmark::DoNotOptimize(bitmap.data());
    }
  }
}

void VipsThumbnail(benchmark::State& state) {
  std::vector<std::string> files;
  for (int i = 0; i < kPhotos; ++i) files.push_back(ce::MapPath(PhotoPath(i))->string());
  velora::bench::MeasureVipsThumbnails(state, files, kSide, kSide, true);
}

BENCHMARK(AlbumThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VipsThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (VIPS_INIT(argv[0]) != 0) return 1;
  // No cache of decoded files between rounds: each round decodes anew, as ours does.
  vips_cache_set_max(0);
  velora::bench::BenchDeviceRoot device;
  if (!WritePhotos()) return 1;
  const int result = velora::bench::RunWithRatios(
      argc,
      argv,
      {{"50 album thumbnails of 3000 x 2000 photos", "AlbumThumbnails/real_time", "VipsThumbnail/real_time", 1.0}});
  vips_shutdown();
  return result;
}
