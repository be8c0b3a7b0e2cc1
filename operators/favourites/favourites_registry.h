// The carousel's registry access: reads that accept only a value of the
// expected type (text as REG_SZ of at most 8192 bytes, numbers as a 4-byte
// REG_DWORD) and never create a key; writes that create their key and flush
// it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ce/registry/registry.h"

namespace Velora::Operator::RVN::MyKindred {

inline constexpr size_t kLongestText = 8192;

// A key opened for reading; empty when it does not exist.
class ReadKey {
 public:
  ReadKey(const std::u16string& subKey);
  ~ReadKey();
  ReadKey(const ReadKey&) = delete;
  ReadKey& operator=(const ReadKey&) = delete;

  bool IsOpen() const { return key_ != nullptr; }
  std::optional<std::u16string> Text(const char16_t* name) const;
  std::optional<DWORD> Number(const char16_t* name) const;

 private:
  HKEY key_ = nullptr;
};

bool WriteText(const std::u16string& subKey, const char16_t* name, const std::u16string& text);
bool WriteNumber(const std::u16string& subKey, const char16_t* name, DWORD number);

// A decimal number as wcstol reads it from the first `limit` units of the
// text: an optional sign, digits up to the first other unit; 0 without any.
int32_t DecimalPrefix(std::u16string_view text, size_t limit);

}  // namespace Velora::Operator::RVN::MyKindred
