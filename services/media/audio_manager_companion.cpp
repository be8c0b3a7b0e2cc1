#include "services/media/audio_manager_companion.h"

#include "platform/ce/kernel/companion_programs.h"
#include "services/media/audio_manager_mailbox.h"

namespace Velora::Services::Melvane {

void RegisterAudioManagerCompanion() {
  ce::RegisterCompanionProgram(kAudioManagerProgram, ce::ProgramDirectory() / kAudioManagerCompanion);
}

}  // namespace Velora::Services::Melvane
