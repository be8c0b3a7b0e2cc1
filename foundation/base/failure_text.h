// What an exception that nothing caught says when it ends a program: what
// ran out, the failed call and what refused it, or the thrown object's own
// text. The shell's crash filter and the device's tools give one reason for
// one failure.
#pragma once

#include <exception>
#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/types.h"

namespace Velora {

// std::bad_alloc, or an exception with its text on the phone.
bool IsBadAllocation(const std::exception_ptr& thrown);

// One failure, taken apart once: what ran out (as ce::ShortageOf says,
// std::bad_alloc's text on the phone counted as memory; ERROR_SUCCESS for
// none), the words that name it or what refused the failed call of a
// services' Exception (empty without such words), and the thrown object's
// text: a services' Exception's raising function, line and message, a
// standard exception's what(), or that it is none (empty for bad_alloc,
// which says nothing of its own).
struct FailureParts {
  DWORD shortage = ERROR_SUCCESS;
  std::u16string words;
  std::u16string text;
};

FailureParts TakeApart(const std::exception_ptr& thrown);

// The reason one line gives: the words of what ran out, or the text with
// the words of what refused the call after it.
std::u16string FailureReason(const FailureParts& parts);
std::u16string FailureReason(const std::exception_ptr& thrown);

// FailureReason in UTF-8, as ce::EndOnUncaught takes a reason.
std::string FailureLine(const std::exception_ptr& thrown);

}  // namespace Velora
