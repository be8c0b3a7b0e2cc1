#include "platform/shell/host_playback.h"

#include <alsa/asoundlib.h>
#include <sndfile.h>

#include <memory>
#include <mutex>
#include <vector>

#include "platform/ce/registry/registry.h"

namespace shell {
namespace {

// Frames handed to the device at a time: short enough that a stop is heard
// within a fraction of a second.
constexpr sf_count_t kChunkFrames = 2048;
// The most latency asked of the device, in microseconds.
constexpr unsigned int kLatency = 200000;

// A host without sound output is no error: ALSA's own complaints about it
// would only clutter the shell's standard error.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

struct FileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
struct DeviceCloser {
  void operator()(snd_pcm_t* device) const { snd_pcm_close(device); }
};

}  // namespace

HostPlayback::HostPlayback(std::filesystem::path file) : thread_([this, file = std::move(file)] { Play(file); }) {}

HostPlayback::~HostPlayback() {
  stop_ = true;
  thread_.join();
}

void HostPlayback::Play(const std::filesystem::path& path) {
  SF_INFO info{};
  std::unique_ptr<SNDFILE, FileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
  if (!file || info.channels <= 0) return;
  static std::once_flag quiet;
  std::call_once(quiet, [] { snd_lib_error_set_handler(&IgnoreAlsaError); });
  snd_pcm_t* opened = nullptr;
  if (snd_pcm_open(&opened, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return;
  std::unique_ptr<snd_pcm_t, DeviceCloser> device(opened);
  if (snd_pcm_set_params(device.get(),
                         SND_PCM_FORMAT_S16,
                         SND_PCM_ACCESS_RW_INTERLEAVED,
                         static_cast<unsigned int>(info.channels),
                         static_cast<unsigned int>(info.samplerate),
                         1,
                         kLatency) < 0) {
    return;
  }
  std::vector<short> samples(static_cast<size_t>(kChunkFrames * info.channels));
  while (!stop_) {
    const sf_count_t frames = sf_readf_short(file.get(), samples.data(), kChunkFrames);
    if (frames <= 0) break;
    snd_pcm_sframes_t written = snd_pcm_writei(device.get(), samples.data(), static_cast<snd_pcm_uframes_t>(frames));
    if (written < 0) written = snd_pcm_recover(device.get(), static_cast<int>(written), 1);
    if (written < 0) return;
  }
  if (stop_) {
    snd_pcm_drop(device.get());
  } else {
    snd_pcm_drain(device.get());
  }
}

bool PlayOnHost() {
  DWORD on = 0;
  return SUCCEEDED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"Software\\Velora\\Device\\Sound", u"PlayOnHost", &on)) &&
         on == 1;
}

}  // namespace shell
