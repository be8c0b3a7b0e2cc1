// Shortcut icons: 200 generated 32 × 32 PNG pictures behind 200 Start Menu
// shortcuts, asked for through the icon loader (no waits, every completion
// run on the bench's UI thread) against decoding the same 200 files with the
// imaging decoder directly. The loader's cache holds 80, so asking in the
// same order every round finds none of them cached: each round extracts all.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "bench/bench_device_root.h"
#include "bench/bench_ui_thread.h"
#include "bench/ratio_reporter.h"
#include "bench/task_completions.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/paths.h"
#include "platform/ce/text.h"
#include "platform/imaging/decoder.h"
#include "platform/imaging/encoder.h"
#include "platform/shell/shortcut.h"
#include "services/launcher/icon_loader.h"
#include "services/launcher/shell_access.h"

namespace {

using Zeq::Services::Launcher::AsyncIconLoader;
using Zeq::Services::Launcher::IconLoader;

constexpr int kIcons = 200;
constexpr int kSide = 32;

std::u16string Number(int index) { return ce::Utf8ToUtf16(std::to_string(index)); }
std::u16string ProgramPath(int index) { return u"\\Program Files\\Apps\\app" + Number(index) + u".exe"; }
std::u16string PicturePath(int index) { return ProgramPath(index) + u".png"; }
std::u16string ShortcutPath(int index) { return u"\\Windows\\Start Menu\\Programs\\App" + Number(index) + u".lnk"; }

// A picture of its own for every program: a gradient that moves with the index.
imaging::Bitmap Picture(int index) {
  imaging::Bitmap bitmap;
  bitmap.Create(kSide, kSide);
  for (int32_t y = 0; y < kSide; ++y) {
    uint8_t* row = bitmap.Row(y);
    for (int32_t x = 0; x < kSide; ++x) {
      row[x * 4] = static_cast<uint8_t>(x * 8 + index);
      row[x * 4 + 1] = static_cast<uint8_t>(y * 8);
      row[x * 4 + 2] = static_cast<uint8_t>(index);
      row[x * 4 + 3] = x == 0 || y == 0 ? 0 : 0xFF;
    }
  }
  return bitmap;
}

bool WriteShortcuts() {
  std::filesystem::create_directories(*ce::MapPath(u"\\Program Files\\Apps"));
  std::filesystem::create_directories(*ce::MapPath(u"\\Windows\\Start Menu\\Programs"));
  for (int i = 0; i < kIcons; ++i) {
    std::FILE* program = std::fopen(ce::MapPath(ProgramPath(i))->c_str(), "wb");
    if (program == nullptr) return false;
    std::fclose(program);
    std::FILE* link = std::fopen(ce::MapPath(ShortcutPath(i))->c_str(), "wb");
    if (link == nullptr) return false;
    std::fclose(link);
    if (FAILED(imaging::EncodeToFile(Picture(i), imaging::Codec::Png, {}, PicturePath(i)))) return false;
    if (!shell::WriteShortcut(ShortcutPath(i), {ProgramPath(i), u"", u""})) return false;
  }
  return true;
}

void VeloraIconLoader(benchmark::State& state) {
  velora::bench::BenchUiThread ui;
  auto icons = std::make_unique<IconLoader>(
      Zeq::Services::Launcher::IconLoaderSettings{
          std::chrono::milliseconds(0), std::chrono::milliseconds(0), std::chrono::milliseconds(10000)},
      std::make_shared<Zeq::Services::Launcher::SteadyIconClock>(),
      [](const Velora::string& path) { return Zeq::Services::Launcher::ShellIconPixels(path); });
  std::vector<boost::intrusive_ptr<AsyncIconLoader>> loaders;
  std::vector<Velora::string> paths;
  velora::bench::TaskCompletions counter;
  for (int i = 0; i < kIcons; ++i) {
    loaders.emplace_back(new AsyncIconLoader);
    loaders.back()->OnComplete.Connect(&counter, &velora::bench::TaskCompletions::Completed);
    paths.emplace_back(ShortcutPath(i).c_str());
  }
  for (auto _ : state) {
    counter = {};
    for (int i = 0; i < kIcons; ++i)
      icons->RequestIcon(loaders[static_cast<size_t>(i)].get(), paths[static_cast<size_t>(i)]);
    ui.RunUntil([&counter] { return counter.completed == kIcons; });
    if (counter.succeeded != kIcons) state.SkipWithError("an icon did not come");
  }
  // Ended before the UI thread it posts to.
  icons.reset();
}

void ImagingDecoder(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < kIcons; ++i) {
      imaging::Bitmap decoded;
      if (FAILED(imaging::DecodeImageFile(PicturePath(i), decoded))) state.SkipWithError("a picture did not decode");
      benchmark::DoNotOptimize(decoded.Row(0));
    }
  }
}

BENCHMARK(VeloraIconLoader)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ImagingDecoder)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  velora::bench::BenchDeviceRoot device;
  // Icons are device-wide handles kept in run/.
  if (!ce::CreateDeviceRoot(device.path()) || !WriteShortcuts()) return 1;
  return velora::bench::RunWithRatios(
      argc, argv, {{"200 shortcut icons", "VeloraIconLoader/real_time", "ImagingDecoder/real_time", 1.2}});
}
