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
  kTimedOut,      // the window did not answer in time: it may still take the text
  kRefused,       // the send failed in a way that may have reached the shell
};

class HandOverFindings {
 public:
  // Takes one pass's finding (`error` for a failed look-up or a refusal);
  // true when the hand-over ends with it, since sending again could hand
  // the same text over twice.
  bool Take(HandOverPass pass, DWORD error = 0);
  // The debug line for a hand-over of `text` that ended after `waitMs`
  // without a shell taking it.
  std::u16string Line(std::u16string_view text, UINT waitMs) const;

 private:
  bool went_ = false;
  // The last failed look-up's error since the window went (or since the
  // start); 0 when there was none.
  DWORD lookUpError_ = 0;
  // Set by a pass that ended the hand-over.
  bool timedOut_ = false;
  DWORD refusal_ = 0;
};

}  // namespace Velora
