// How message bytes of a named charset become UTF-8: the charset's code page,
// the conversion of the Japanese and Cyrillic encodings into their family's
// code page, and the decoding.
#pragma once

#include <string>
#include <string_view>

#include "platform/ce/types.h"

namespace Velora::database {

// "utf-8" (any case) is 65001; any other charset is its family code page
// ("iso-2022-jp" is 932); 0 when the device does not know it.
UINT CharsetToCodePage(std::string_view charset);

// Converts the bytes up to their first zero from one code page to another;
// false, with `converted` untouched, when the conversion is not possible or
// gives nothing.
bool MultiLanguageConvert(UINT source, UINT target, const std::string& bytes, std::string& converted);

// Bytes of a Japanese or Cyrillic charset are re-encoded into the family code
// page (ISO-2022-JP and EUC-JP into 932, KOI8 into 1251); on any failure,
// and for other code pages, they stay as they are.
void ConvertToFamilyCodePage(UINT codePage, const std::string& charset, std::string& bytes);

// The bytes read in the code page; empty when they give nothing.
std::u16string DecodeToUtf16(UINT codePage, std::string_view text);

// The bytes up to their first zero, read in the code page, as UTF-8.
std::string DecodeToUtf8(UINT codePage, const std::string& bytes);

}  // namespace Velora::database
