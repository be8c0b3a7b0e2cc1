/*
 * Checks whether body bytes decode without invalid sequences in a given code page. If they do not,
 * it tries a fixed list of fallback pages in order and reports the first one that works, along
 * with its UTF-16 length.
 */
#include "services/messaging/find_valid_code_page.h"

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/locale.h"
#include "platform/charset/code_pages.h"

namespace Velora::database {
namespace {

bool ReadsStrictly(UINT codePage, const char* bytes, int length) {
  // Cleared first, so the error read below comes from this call alone.
  SetLastError(0);
  const int count = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, length, nullptr, 0);
  const DWORD error = GetLastError();
  // A nonzero count together with any of these errors still does not count as a strict read.
  return count != 0 && error != ERROR_INSUFFICIENT_BUFFER && error != ERROR_INVALID_FLAGS &&
         error != ERROR_INVALID_PARAMETER && error != ERROR_NO_UNICODE_TRANSLATION;
}

}  // namespace

bool FindValidCodePage(const char* bytes, uint32_t length, UINT& codePage, int& wideLength) {
  if (bytes == nullptr || length == 0) return false;
  const int count = static_cast<int>(length);
  // When the given page passes, wideLength is left as it was.
  if (ReadsStrictly(codePage, bytes, count)) return true;
  for (const UINT candidate : {CP_ACP, CP_UTF8, CP_UTF7, CP_OEMCP}) {
    if (candidate == codePage) continue;
    // A lenient measure gives the unit count that is reported, and the strict read must also
    // succeed.
    const int units = MultiByteToWideChar(candidate, 0, bytes, count, nullptr, 0);
    if (units == 0 || !ReadsStrictly(candidate, bytes, count)) continue;
    codePage = candidate;
    wideLength = units;
    return true;
  }
  return false;
}

}  // namespace Velora::database
