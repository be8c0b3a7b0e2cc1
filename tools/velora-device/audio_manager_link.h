// What `velora-device music` and the stand-in audio manager agree on: the
// stand-in's command log, and the messages with which the device tool asks
// it to publish a value or to end.
#pragma once

#include "platform/ce/windows/windows.h"

namespace velora::device {

// Under run/: one line per command heard, "0xWORD<TAB>CODE<TAB>VALUE".
inline constexpr char kAudioManagerLog[] = "audio-manager.log";
// The value of a command without one, in the log.
inline constexpr char kNoCommandValue[] = "-";

// WM_COPYDATA's dwData for a value to publish; the bytes are the value's
// UTF-16 name, a null, and then the DWORD's four bytes or the text.
constexpr ULONG_PTR kPublishDword = 1;
constexpr ULONG_PTR kPublishText = 2;

// The journal line of a start that found the stand-in running and ended.
inline constexpr char16_t kAudioManagerRunsAlready[] = u"audio manager runs already";

// Registered message on which the stand-in publishes "status" 7 and ends.
inline constexpr char16_t kAudioManagerQuitMessage[] = u"VeloraAudioManagerQuit";

}  // namespace velora::device
