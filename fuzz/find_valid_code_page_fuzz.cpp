// The code-page check on any bytes, from each code page a body may start
// from (the first byte picks it): whatever it settles on reads the bytes
// strictly, and the length it reports is that code page's count.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_device.h"
#include "platform/charset/code_pages.h"
#include "services/messaging/find_valid_code_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const velora::fuzz::FuzzDevice device({{charset::kAnsiCodePageValue, 932}});
  constexpr std::array<UINT, 12> kStarts{0, 1, 932, 1251, 20866, 21866, 50220, 50221, 51932, 65000, 65001, 12345};
  if (size == 0) return 0;
  const UINT start = kStarts[data[0] % kStarts.size()];
  const auto* bytes = reinterpret_cast<const char*>(data + 1);
  const auto length = static_cast<uint32_t>(size - 1);
  UINT codePage = start;
  int wideLength = -1;
  if (!Velora::database::FindValidCodePage(bytes, length, codePage, wideLength)) return 0;
  const int count = static_cast<int>(length);
  if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, count, nullptr, 0) == 0) std::abort();
  if (codePage != start && wideLength != MultiByteToWideChar(codePage, 0, bytes, count, nullptr, 0)) std::abort();
  return 0;
}
