/*
 * Implements the platform's code-page functions on top of the charset converters. Each call checks
 * its arguments and flags, resolves the code page to a converter, converts the whole input into a
 * string, then hands the result out through CopyOut, which also answers size queries. Every
 * failure goes through Fail, so it answers 0 with the thread's last error set.
 */
#include "platform/charset/code_pages.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/locale.h"
#include "platform/ce/text.h"
#include "platform/charset/icu_codec.h"

namespace {

// Answers 0 so that `return Fail(...)` gives the failure result and the last error in one step.
int Fail(LONG error) {
  SetLastError(static_cast<DWORD>(error));
  return 0;
}

// Hands back `count` units or bytes: the count needed when `capacity` is 0.
template <class Unit>
int CopyOut(const std::basic_string<Unit>& text, Unit* out, int capacity) {
  const int count = static_cast<int>(text.size());
  // A capacity of 0 is a size query: nothing is written, even when out is null.
  if (capacity == 0) return count;
  // When the buffer is too small nothing is copied, so it keeps its old contents.
  if (count > capacity) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::copy(text.begin(), text.end(), out);
  return count;
}

}  // namespace

BOOL IsValidCodePage(UINT codePage) { return charset::ConverterName(codePage) != nullptr ? TRUE : FALSE; }

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* bytes, int count, char16_t* wide, int wideCount) {
  if (bytes == nullptr || count == 0 || count < -1 || wideCount < 0 || (wideCount > 0 && wide == nullptr)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if ((flags & ~MB_ERR_INVALID_CHARS) != 0) return Fail(ERROR_INVALID_FLAGS);
  const char* converter = charset::ConverterName(codePage);
  if (converter == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  // With -1 the strlen + 1 keeps the terminating zero in the input, so the answer counts its zero
  // unit too; for example, "ab" gives length 3 and 3 units.
  const size_t length = count == -1 ? std::strlen(bytes) + 1 : static_cast<size_t>(count);
  const auto text = charset::DecodeBytes(converter, std::string_view(bytes, length), flags & MB_ERR_INVALID_CHARS);
  if (!text) return Fail(ERROR_NO_UNICODE_TRANSLATION);
  return CopyOut(*text, wide, wideCount);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, const char16_t* wide, int count, char* bytes, int byteCount) {
  if (wide == nullptr || count == 0 || count < -1 || byteCount < 0 || (byteCount > 0 && bytes == nullptr)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (flags != 0) return Fail(ERROR_INVALID_FLAGS);
  // CP_ACP is not resolved here, so 0 also fails.
  if (codePage != CP_UTF8) return Fail(ERROR_INVALID_PARAMETER);
  const size_t length = count == -1 ? ce::TextLength(wide) + 1 : static_cast<size_t>(count);
  return CopyOut(ce::Utf16ToUtf8(std::u16string_view(wide, length)), bytes, byteCount);
}
