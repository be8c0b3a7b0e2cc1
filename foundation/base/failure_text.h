// What an exception that nothing caught says when it ends a program: what
// ran out, the failed call and what refused it, or the thrown object's own
// text. The shell's crash filter and the device's tools give one reason for
// one failure.
#pragma once

#include <exception>
#include <string>

#include "platform/ce/types.h"

namespace Velora {

// std::bad_alloc, or an exception with its text on the phone.
bool IsBadAllocation(const std::exception_ptr& thrown);

// What ran out, as ce::ShortageOf says, std::bad_alloc's text on the phone
// counted as memory; ERROR_SUCCESS for a failure that is no shortage.
DWORD WhatRanOut(const std::exception_ptr& thrown);

// The words that name what ran out (`shortage`, as WhatRanOut gives it) or
// what refused the failed call of a services' Exception; empty for a failure
// without such words.
std::u16string FailureWords(const std::exception_ptr& thrown, DWORD shortage);

// The thrown object's text: a services' Exception's raising function, line
// and message; a standard exception's what(); that it is none. Empty for
// bad_alloc, which says nothing of its own.
std::u16string ThrownText(const std::exception_ptr& thrown);

// The reason one line gives: the words of what ran out, or the text with
// the words of what refused the call after it.
std::u16string FailureReason(const std::exception_ptr& thrown);

// FailureReason in UTF-8, as ce::EndOnUncaught takes a reason.
std::string FailureLine(const std::exception_ptr& thrown);

}  // namespace Velora
