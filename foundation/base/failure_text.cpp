#include "foundation/base/failure_text.h"

#include <new>
#include <optional>
#include <string_view>

#include "foundation/base/exception.h"
#include "platform/ce/error_words.h"
#include "platform/ce/errors.h"
#include "platform/ce/format.h"
#include "platform/ce/kernel/thread_room.h"
#include "platform/ce/kernel/uncaught_end.h"
#include "platform/ce/text.h"

namespace Velora {
namespace {

// std::bad_alloc's text on the phone.
constexpr std::string_view kBadAllocation = "bad allocation";

}  // namespace

bool IsBadAllocation(const std::exception_ptr& thrown) {
  try {
    std::rethrow_exception(thrown);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (const std::exception& exception) {
    return exception.what() == kBadAllocation;
  } catch (...) {
  }
  return false;
}

namespace {

DWORD WhatRanOut(const std::exception_ptr& thrown) {
  const DWORD shortage = ce::ShortageOf(thrown);
  return shortage == ERROR_SUCCESS && IsBadAllocation(thrown) ? ERROR_NOT_ENOUGH_MEMORY : shortage;
}

std::u16string FailureWords(const std::exception_ptr& thrown, DWORD shortage) {
  if (shortage != ERROR_SUCCESS) return ce::ErrorText(shortage);
  try {
    std::rethrow_exception(thrown);
  } catch (const Exception& exception) {
    if (const std::optional<HRESULT> result = exception.GetResult()) {
      if (const char16_t* words = ce::ResultWords(*result)) return words;
    }
  } catch (...) {
  }
  return {};
}

std::u16string ThrownText(const std::exception_ptr& thrown) {
  if (IsBadAllocation(thrown)) return {};
  try {
    std::rethrow_exception(thrown);
  } catch (const Exception& exception) {
    // Its what() is the standard one, text-less; its own message (a failed
    // call's HRESULT, or a text) with the raising function says what failed.
    return ce::Format(u"%s (line %d) failed: %s",
                      exception.GetFunction().c_str(),
                      exception.GetLine(),
                      exception.GetMessage().c_str());
  } catch (...) {
  }
  return ce::Utf8ToUtf16(ce::ThrownWhat(thrown));
}

}  // namespace

FailureParts TakeApart(const std::exception_ptr& thrown) {
  FailureParts parts;
  parts.shortage = WhatRanOut(thrown);
  parts.words = FailureWords(thrown, parts.shortage);
  parts.text = ThrownText(thrown);
  return parts;
}

std::u16string FailureReason(const FailureParts& parts) {
  // A shortage's own text ("Resource temporarily unavailable") adds nothing
  // to its words; a failed call's names the call.
  if (parts.shortage != ERROR_SUCCESS || parts.text.empty()) return parts.words;
  return parts.words.empty() ? parts.text : parts.text + u": " + parts.words;
}

std::u16string FailureReason(const std::exception_ptr& thrown) { return FailureReason(TakeApart(thrown)); }

std::string FailureLine(const std::exception_ptr& thrown) { return ce::Utf16ToUtf8(FailureReason(thrown)); }

}  // namespace Velora
