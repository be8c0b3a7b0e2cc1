// The functions of libsndfile and ALSA that host playback calls, looked up in
// the libraries when the first sound is played on the host: libsndfile brings
// a decoder library for each format it reads, and a shell whose sounds are
// not played on the host never needs any of them.
#pragma once

#include <alsa/asoundlib.h>
#include <sndfile.h>

#include <memory>
#include <string>

namespace shell {

inline constexpr char kSndfileLibrary[] = "libsndfile.so.1";
inline constexpr char kAlsaLibrary[] = "libasound.so.2";

struct HostSoundFunctions {
  decltype(&sf_open) open;
  decltype(&sf_readf_short) readShorts;
  decltype(&sf_close) close;
  decltype(&snd_lib_error_set_handler) setErrorHandler;
  decltype(&snd_pcm_open) pcmOpen;
  decltype(&snd_pcm_set_params) pcmSetParams;
  decltype(&snd_pcm_writei) pcmWrite;
  decltype(&snd_pcm_recover) pcmRecover;
  decltype(&snd_pcm_drop) pcmDrop;
  decltype(&snd_pcm_drain) pcmDrain;
  decltype(&snd_pcm_close) pcmClose;
};

// Opens both libraries and finds every function. When either cannot be
// opened or lacks one, one debug line names it and the loader's reason,
// nothing stays loaded and the answer is null.
std::unique_ptr<const HostSoundFunctions> LoadHostSoundFunctions(const std::string& sndfile, const std::string& alsa);

// The process's, loaded by the first sound played on the host; null (with
// the debug line) while they cannot be loaded, and tried again next time.
const HostSoundFunctions* ProcessHostSound();

}  // namespace shell
