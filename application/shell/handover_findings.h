// What the passes of a command line's hand-over to the running shell found,
// kept over the whole wait, and the line that says why no shell took it. A
// later pass never hides what an earlier one learnt: a window that went
// stays the reason after later passes find none.
#pragma once

#include <string>
#include <string_view>

#include "platform/ce/types.h"

namespace Velora {

enum class HandOverPass {
  kNoneFound,     // the look-up worked and found no shell's window
  kLookUpFailed,  // the device's windows could not be read, by the look-up or inside the send
  kWindowWent,    // the window found went before the text reached it
  kUnreached,     // the window is there but was not reached for want of descriptors, a thread or memory,
                  // its or this process's
  kTimedOut,      // the window did not answer in time: it may still take the text
  kRefused,       // the send failed in a way that may have reached the shell
};

// "No running shell took the command line "TEXT": WHY", as a line of its own.
std::u16string NotTakenLine(std::u16string_view text, std::u16string_view why);

class HandOverFindings {
 public:
  // Takes one pass's finding (`error` for a failed look-up, a window out of
  // reach, or a refusal);
  // true when the hand-over ends with it, since sending again could hand
  // the same text over twice.
  bool Take(HandOverPass pass, DWORD error = 0);
  // The debug line for a hand-over of `text` that ended after `waitMs`
  // without a shell taking it. `mutexError`, when not 0, is why this start
  // could not make the single-instance mutex, and so is no shell either.
  std::u16string Line(std::u16string_view text, UINT waitMs, DWORD mutexError = 0) const;

 private:
  bool went_ = false;
  // The error of the last pass since the window went (or since the start)
  // that wanted what it could have later: a failed look-up, or a window out
  // of reach (`unreached_`); 0 when there was none.
  DWORD wantError_ = 0;
  bool unreached_ = false;
  // Set by a pass that ended the hand-over.
  bool timedOut_ = false;
  DWORD refusal_ = 0;
};

}  // namespace Velora
