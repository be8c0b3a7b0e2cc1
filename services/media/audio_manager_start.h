// Starting the audio manager's program and waiting for its window.
#pragma once

namespace Velora::Services::Melvane {

// Starts the program (minimized, shown without activating) and looks for its
// window at most 50 times, sleeping 100 ms after each failed look; true when
// the window appeared. Blocks the calling thread meanwhile.
bool StartAudioManagerAndWait();

}  // namespace Velora::Services::Melvane
