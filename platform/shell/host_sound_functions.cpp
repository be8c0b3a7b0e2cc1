/*
 * Resolves the libsndfile and ALSA entry points into one HostSoundFunctions table. The table is
 * returned only when both libraries open and supply every symbol. ProcessHostSound hands this
 * loader and the two library names to ce::LoadOnce.
 */
#include "platform/shell/host_sound_functions.h"

#include "platform/ce/run_time_library.h"

namespace shell {

std::unique_ptr<const HostSoundFunctions> LoadHostSoundFunctions(const std::string& sndfile, const std::string& alsa) {
  ce::RunTimeLibrary decoder(u"Sound", sndfile);
  auto f = std::make_unique<HostSoundFunctions>();
  decoder.Find("sf_open", f->open);
  decoder.Find("sf_readf_short", f->readShorts);
  decoder.Find("sf_close", f->close);
  // Checked before ALSA is opened, so a broken decoder never loads the output library.
  if (!decoder.Usable()) return nullptr;
  ce::RunTimeLibrary output(u"Sound", alsa);
  output.Find("snd_lib_error_set_handler", f->setErrorHandler);
  output.Find("snd_pcm_open", f->pcmOpen);
  output.Find("snd_pcm_set_params", f->pcmSetParams);
  output.Find("snd_pcm_writei", f->pcmWrite);
  output.Find("snd_pcm_recover", f->pcmRecover);
  output.Find("snd_pcm_drop", f->pcmDrop);
  output.Find("snd_pcm_drain", f->pcmDrain);
  output.Find("snd_pcm_close", f->pcmClose);
  // The decoder is closed again when the output cannot be used.
  if (!output.Usable()) return nullptr;
  // Keep leaves both libraries loaded after these objects go, since the table's pointers point
  // into them.
  decoder.Keep();
  output.Keep();
  return f;
}

const HostSoundFunctions* ProcessHostSound() {
  return ce::LoadOnce<HostSoundFunctions, &LoadHostSoundFunctions, kSndfileLibrary, kAlsaLibrary>();
}

}  // namespace shell
