// The audio manager is a program of the phone; on this device our stand-in
// velora-audio-manager, built beside every program of ours, plays its part.
#pragma once

namespace Velora::Services::Melvane {

inline constexpr char kAudioManagerCompanion[] = "velora-audio-manager";

// Makes a start of the audio manager's program start the stand-in instead
// (when the device holds the program's file).
void RegisterAudioManagerCompanion();

}  // namespace Velora::Services::Melvane
