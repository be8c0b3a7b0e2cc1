/*
 * Turns message bytes of a named charset into UTF-8 in steps. CharsetToCodePage finds the family
 * code page. ConvertToFamilyCodePage re-encodes Japanese and Cyrillic variants into that page
 * through the multi-language converter. DecodeToUtf8 then reads the bytes in that page by way of
 * UTF-16. The functions that take a std::string stop at the first zero byte, so anything after an
 * embedded NUL is dropped.
 */
#include "services/messaging/code_page_conversion.h"

#include <cstring>

#include "platform/ce/errors.h"
#include "platform/charset/code_pages.h"
#include "platform/charset/multi_language.h"
#include "services/messaging/byte_text.h"

namespace Velora::database {
namespace {

constexpr UINT kJapanese = 932;
constexpr UINT kCyrillic = 1251;

// Picks the page the bytes are really in when it differs from the family: under 932, "euc-jp"
// gives 51932. A charset without an entry, or any other family, gives the family itself. Charsets
// are compared exactly as given.
UINT SourceCodePage(UINT family, const std::string& charset) {
  if (family == kJapanese) {
    if (charset == "iso-2022-jp") return 50220;
    if (charset == "euc-jp") return 51932;
    if (charset == "csiso2022jp") return 50221;
  } else if (family == kCyrillic) {
    if (charset == "koi8-r") return 20866;
    if (charset == "koi8-u") return 21866;
  }
  return family;
}

// The c_str() view ends at the first zero byte.
std::string_view UpToZero(const std::string& bytes) { return std::string_view(bytes.c_str()); }

}  // namespace

UINT CharsetToCodePage(std::string_view charset) {
  std::string lower(charset);
  AsciiLowerInPlace(lower);
  // The comparison is on the lower-cased copy, so "UTF-8" matches too. This case is answered
  // without asking the multi-language service.
  if (lower == "utf-8") return CP_UTF8;
  MIMECSETINFO info{};
  // The service is asked with the original spelling, widened byte for byte. A failed lookup
  // answers 0.
  if (FAILED(MultiLanguage().GetCharsetInfo(WidenBytes(charset), &info))) return 0;
  return info.uiCodePage;
}

bool MultiLanguageConvert(UINT source, UINT target, const std::string& bytes, std::string& converted) {
  const MultiLanguage language;
  if (language.IsConvertible(source, target) != S_OK) return false;
  const std::string_view text = UpToZero(bytes);
  const auto* sourceBytes = reinterpret_cast<const uint8_t*>(text.data());
  UINT sourceSize = static_cast<UINT>(text.size());
  UINT size = 0;
  DWORD mode = 0;
  // This first call has no output buffer, so it only measures: size comes back as the number of
  // bytes the result needs, and zero counts as failure. The same mode is passed again in the
  // second call.
  if (language.ConvertString(&mode, source, target, sourceBytes, &sourceSize, nullptr, &size) != S_OK || size == 0) {
    return false;
  }
  // The buffer has one byte more than measured. The resize below cuts it back to the count
  // actually written.
  std::string buffer(size + 1, '\0');
  auto* target8 = reinterpret_cast<uint8_t*>(buffer.data());
  if (language.ConvertString(&mode, source, target, sourceBytes, &sourceSize, target8, &size) != S_OK || size == 0) {
    return false;
  }
  buffer.resize(size);
  converted = std::move(buffer);
  return true;
}

void ConvertToFamilyCodePage(UINT codePage, const std::string& charset, std::string& bytes) {
  // Only these two families are ever re-encoded. A failed conversion leaves the bytes as they were
  // read.
  if (codePage != kJapanese && codePage != kCyrillic) return;
  std::string converted;
  if (MultiLanguageConvert(SourceCodePage(codePage, charset), codePage, bytes, converted)) bytes = std::move(converted);
}

std::u16string DecodeToUtf16(UINT codePage, std::string_view text) {
  // With no bytes, the measuring call would fail, so an empty result is returned at once.
  if (text.empty()) return {};
  const int count = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(codePage, 0, text.data(), count, nullptr, 0);
  // Measures first, then decodes into exactly that many units. Zero means the bytes give nothing
  // in this page.
  if (units == 0) return {};
  std::u16string wide(static_cast<size_t>(units), u'\0');
  MultiByteToWideChar(codePage, 0, text.data(), count, wide.data(), units);
  return wide;
}

std::string DecodeToUtf8(UINT codePage, const std::string& bytes) {
  const std::u16string wide = DecodeToUtf16(codePage, UpToZero(bytes));
  if (wide.empty()) return {};
  const int units = static_cast<int>(wide.size());
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0);
  // Sized by the measuring call. The write is skipped when it answered no bytes.
  std::string utf8(static_cast<size_t>(size), '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, utf8.data(), size);
  return utf8;
}

}  // namespace Velora::database
