/*
 * Keeps in a few fields what each pass of a hand-over found, and turns them into one debug line at
 * the end. Take records a pass and says whether it ends the hand-over. Line reads the fields in a
 * fixed precedence: a timeout first, then a refusal, then a window that went, then a look-up or
 * reach error, and otherwise a wait that found nothing.
 */
#include "application/shell/handover_findings.h"

#include "platform/ce/error_words.h"
#include "platform/ce/format.h"

namespace Velora {

bool HandOverFindings::Take(HandOverPass pass, DWORD error) {
  switch (pass) {
    case HandOverPass::kNoneFound: return false;
    case HandOverPass::kLookUpFailed:
    case HandOverPass::kUnreached:
      wantError_ = error;
      // A later look-up error or shortage replaces an earlier one, and unreached_ follows the
      // latest.
      unreached_ = pass == HandOverPass::kUnreached;
      return false;
    case HandOverPass::kWindowWent:
      went_ = true;
      // A window that went clears the errors of the passes before it, so only errors met after it
      // are named beside it.
      wantError_ = 0;
      return false;
    case HandOverPass::kTimedOut: timedOut_ = true; return true;
    case HandOverPass::kRefused: refusal_ = error; return true;
  }
  // Reached only for a value outside the enum, and that ends the hand-over.
  return true;
}

std::u16string NotTakenLine(std::u16string_view text, std::u16string_view why) {
  return u"No running shell took the command line \"" + std::u16string(text) + u"\": " + std::u16string(why) + u"\n";
}

std::u16string HandOverFindings::Line(std::u16string_view text, UINT waitMs, DWORD mutexError) const {
  const std::u16string quoted(text);
  if (timedOut_) {
    return ce::Format(
        u"The running shell did not answer within the %u ms waited for it: it may still act on the "
        u"command line \"%s\", so starting again with it could hand it over twice\n",
        waitMs,
        quoted.c_str());
  }
  const char16_t* const wanted = unreached_ ? u"reached" : u"looked for";
  std::u16string why;
  if (refusal_ != 0) {
    why = u"its window refused it" + ce::ErrorReason(refusal_);
  } else if (went_ && wantError_ != 0) {
    why = ce::Format(u"the shell's window went before it reached it, and another could not be %s%s",
                     wanted,
                     ce::ErrorReason(wantError_).c_str());
  } else if (went_) {
    why = u"the shell's window went before it reached it";
  } else if (wantError_ != 0) {
    why = ce::Format(u"the shell's window could not be %s%s", wanted, ce::ErrorReason(wantError_).c_str());
  } else {
    why = ce::Format(u"none came up within %u ms", waitMs);
  }
  if (mutexError != 0) {
    why +=
        u"; nor can this start be the shell, as its single-instance mutex cannot be made" + ce::ErrorReason(mutexError);
  }
  return NotTakenLine(text, why);
}

}  // namespace Velora
