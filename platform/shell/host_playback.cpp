#include "platform/shell/host_playback.h"

#include <memory>
#include <mutex>
#include <vector>

#include "platform/ce/registry/registry.h"
#include "platform/shell/host_sound_functions.h"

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
  const HostSoundFunctions* sound;
  void operator()(SNDFILE* file) const { sound->close(file); }
};
struct DeviceCloser {
  const HostSoundFunctions* sound;
  void operator()(snd_pcm_t* device) const { sound->pcmClose(device); }
};

}  // namespace

HostPlayback::HostPlayback(std::filesystem::path file) : thread_([this, file = std::move(file)] { Play(file); }) {}

HostPlayback::~HostPlayback() {
  stop_ = true;
  thread_.join();
}

void HostPlayback::Play(const std::filesystem::path& path) {
  const HostSoundFunctions* sound = ProcessHostSound();
  if (sound == nullptr) return;
  SF_INFO info{};
  std::unique_ptr<SNDFILE, FileCloser> file(sound->open(path.c_str(), SFM_READ, &info), FileCloser{sound});
  if (!file || info.channels <= 0) return;
  static std::once_flag quiet;
  std::call_once(quiet, [sound] { sound->setErrorHandler(&IgnoreAlsaError); });
  snd_pcm_t* opened = nullptr;
  if (sound->pcmOpen(&opened, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return;
  std::unique_ptr<snd_pcm_t, DeviceCloser> device(opened, DeviceCloser{sound});
  if (sound->pcmSetParams(device.get(),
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
    const sf_count_t frames = sound->readShorts(file.get(), samples.data(), kChunkFrames);
    if (frames <= 0) break;
    snd_pcm_sframes_t written = sound->pcmWrite(device.get(), samples.data(), static_cast<snd_pcm_uframes_t>(frames));
    if (written < 0) written = sound->pcmRecover(device.get(), static_cast<int>(written), 1);
    if (written < 0) return;
  }
  if (stop_) {
    sound->pcmDrop(device.get());
  } else {
    sound->pcmDrain(device.get());
  }
}

bool PlayOnHost() {
  DWORD on = 0;
  return SUCCEEDED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"Software\\Velora\\Device\\Sound", u"PlayOnHost", &on)) &&
         on == 1;
}

}  // namespace shell
