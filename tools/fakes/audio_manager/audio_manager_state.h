// What the stand-in audio manager keeps in the mailbox: every value the
// shell reads, set up at start, and changed as each command asks.
#pragma once

#include <string>

#include "platform/ce/types.h"

namespace velora::fakes {

// A command as the mailbox carried it: its word and the value written
// before it.
struct HeardCommand {
  DWORD word = 0;
  DWORD number = 0;
  std::u16string text;
};

// Makes the mailbox key and writes every value with its start: status 2
// (ready, nothing loaded), the texts for missing tags, and no storage cards
// unless the library's writer published some. False when a value could not
// be written, with the registry's error as the thread's last error.
bool PublishStartState();

// Acts on one command. The position never moves by itself: nothing plays.
// Reloading the now-playing list reads it and plays its first song.
void ApplyCommand(const HeardCommand& command);

// "0xWORD<TAB>CODE<TAB>VALUE" (the value of the code's form, "-" for none).
std::string CommandLogLine(const HeardCommand& command);

}  // namespace velora::fakes
