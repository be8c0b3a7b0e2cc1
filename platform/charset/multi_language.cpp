/*
 * Backs the multi-language object with a fixed table of charset names and the charset converters.
 * Charset lookups fold the name's ASCII case and search the table. Conversions check both code
 * pages against the device's converters, decode the source bytes to UTF-16 without strict
 * checking, then encode the text again for the target, so every conversion passes through UTF-16.
 * No method keeps state between calls.
 */
#include "platform/charset/multi_language.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "platform/ce/errors.h"
#include "platform/ce/text.h"
#include "platform/charset/code_page_names.h"
#include "platform/charset/icu_codec.h"

namespace {

// One charset name. family is the code page that the device's code-page functions read it in;
// encoding is the one its bytes are actually in. For example, koi8-r is read in family 1251, but
// its bytes are code page 20866.
struct CharsetEntry {
  std::u16string_view name;  // lower case
  UINT family;
  UINT encoding;
};

// The charsets mail and web pages name, with the family that the device's
// code-page functions read them in.
constexpr std::array<CharsetEntry, 41> kCharsets{{
    {u"big5", 950, 950},           {u"cp866", 1251, 1251},
    {u"csiso2022jp", 932, 50221},  {u"euc-jp", 932, 51932},
    {u"euc-kr", 949, 949},         {u"gb18030", 936, 936},
    {u"gb2312", 936, 936},         {u"gbk", 936, 936},
    {u"ibm437", 1252, 437},        {u"iso-2022-jp", 932, 50220},
    {u"iso-8859-1", 1252, 1252},   {u"iso-8859-13", 1257, 1257},
    {u"iso-8859-15", 1252, 1252},  {u"iso-8859-2", 1250, 1250},
    {u"iso-8859-4", 1257, 1257},   {u"iso-8859-5", 1251, 1251},
    {u"iso-8859-6", 1256, 1256},   {u"iso-8859-7", 1253, 1253},
    {u"iso-8859-8", 1255, 1255},   {u"iso-8859-9", 1254, 1254},
    {u"koi8-r", 1251, 20866},      {u"koi8-u", 1251, 21866},
    {u"ks_c_5601-1987", 949, 949}, {u"latin1", 1252, 1252},
    {u"shift_jis", 932, 932},      {u"tis-620", 874, 874},
    {u"us-ascii", 1252, 1252},     {u"utf-7", 65000, 65000},
    {u"utf-8", 65001, 65001},      {u"windows-1250", 1250, 1250},
    {u"windows-1251", 1251, 1251}, {u"windows-1252", 1252, 1252},
    {u"windows-1253", 1253, 1253}, {u"windows-1254", 1254, 1254},
    {u"windows-1255", 1255, 1255}, {u"windows-1256", 1256, 1256},
    {u"windows-1257", 1257, 1257}, {u"windows-1258", 1258, 1258},
    {u"windows-31j", 932, 932},    {u"windows-874", 874, 874},
    {u"x-sjis", 932, 932},
}};

}  // namespace

HRESULT MultiLanguage::GetCharsetInfo(std::u16string_view charset, MIMECSETINFO* info) const {
  if (info == nullptr) return E_INVALIDARG;
  // The table holds lower-case names, so the name is folded before the search. find compares whole
  // names, so "UTF-8" matches "utf-8" but "utf8" matches nothing.
  const std::u16string name = ce::FoldAscii(charset);
  const auto found = std::ranges::find(kCharsets, std::u16string_view(name), &CharsetEntry::name);
  if (found == kCharsets.end()) return E_INVALIDARG;
  *info = {found->family, found->encoding};
  return S_OK;
}

HRESULT MultiLanguage::IsConvertible(DWORD source, DWORD target) const {
  // ConverterName resolves 0 and 1 to the ANSI and OEM code pages, so asking whether 0 converts to
  // 65001 answers S_OK.
  return charset::ConverterName(source) != nullptr && charset::ConverterName(target) != nullptr ? S_OK : S_FALSE;
}

HRESULT MultiLanguage::ConvertString(DWORD*, DWORD source, DWORD target, const uint8_t* sourceBytes, UINT* sourceSize,
                                     uint8_t* targetBytes, UINT* targetSize) const {
  if (sourceBytes == nullptr || sourceSize == nullptr || targetSize == nullptr) return E_INVALIDARG;
  const char* from = charset::ConverterName(source);
  const char* to = charset::ConverterName(target);
  // An unknown code page gives E_FAIL here, where IsConvertible would answer S_FALSE.
  if (from == nullptr || to == nullptr) return E_FAIL;
  const std::string_view bytes(reinterpret_cast<const char*>(sourceBytes), *sourceSize);
  // The decode is not strict, so bytes that do not convert become replacement characters instead
  // of failing the call.
  const auto text = charset::DecodeBytes(from, bytes, false);
  if (!text) return E_FAIL;
  const auto converted = charset::EncodeText(to, *text);
  if (!converted) return E_FAIL;
  // Without a target buffer the call only reports the size, but the conversion is still done in
  // full.
  if (targetBytes == nullptr) {
    *targetSize = static_cast<UINT>(converted->size());
    return S_OK;
  }
  // A buffer that is too small is not an error: the output is cut to the first *targetSize bytes
  // and S_OK is returned. A caller can tell a cut only by comparing the result with a size query.
  const size_t written = std::min<size_t>(converted->size(), *targetSize);
  std::memcpy(targetBytes, converted->data(), written);
  *targetSize = static_cast<UINT>(written);
  return S_OK;
}
