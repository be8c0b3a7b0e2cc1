#include "platform/charset/code_page_names.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/ce/registry/registry.h"
#include "platform/ce/system_language.h"

namespace charset {
namespace {

constexpr UINT kDefaultAnsiCodePage = 1252;
constexpr UINT kOemCodePage = 437;

// The code pages that the device's own tables hold: the Western, Central
// European, Cyrillic and other ANSI families that GetCharsetInfo answers,
// the Japanese ones with their encodings, KOI8 and the Unicode forms.
constexpr std::array<std::pair<UINT, const char*>, 22> kConverters{{
    {437, "ibm-437"},       {874, "windows-874"},   {932, "windows-31j"},   {936, "windows-936"},
    {949, "windows-949"},   {950, "windows-950"},   {1250, "windows-1250"}, {1251, "windows-1251"},
    {1252, "windows-1252"}, {1253, "windows-1253"}, {1254, "windows-1254"}, {1255, "windows-1255"},
    {1256, "windows-1256"}, {1257, "windows-1257"}, {1258, "windows-1258"}, {20866, "KOI8-R"},
    {21866, "KOI8-U"},      {50220, "ISO-2022-JP"}, {50221, "ISO-2022-JP"}, {51932, "EUC-JP"},
    {65000, "UTF-7"},       {65001, "UTF-8"},
}};

}  // namespace

const char* ConverterName(UINT codePage) {
  if (codePage == CP_ACP) codePage = GetACP();
  if (codePage == CP_OEMCP) codePage = kOemCodePage;
  const auto found = std::ranges::find(kConverters, codePage, &std::pair<UINT, const char*>::first);
  return found == kConverters.end() ? nullptr : found->second;
}

}  // namespace charset

UINT GetACP() {
  DWORD codePage = 0;
  if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kSystemLanguageKey, charset::kAnsiCodePageValue, &codePage))) {
    return charset::kDefaultAnsiCodePage;
  }
  // An ANSI code page names a real table; 0 and 1 would only point back here.
  return codePage == CP_ACP || codePage == CP_OEMCP ? charset::kDefaultAnsiCodePage : codePage;
}
