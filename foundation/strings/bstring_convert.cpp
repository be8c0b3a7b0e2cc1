// Strings from 8-bit and UTF-8 texts, and numbers from strings.
#include <cstring>
#include <new>

#include "foundation/base/text_exception.h"
#include "foundation/strings/bstring.h"
#include "foundation/strings/bstring_internal.h"
#include "foundation/strings/decimal_scan.h"
#include "platform/ce/text.h"

namespace Bstrlib {

BString BString::__UTF8ToBString(const char* text) {
  if (text == nullptr) throw Velora::TextException("BString::__UTF8ToBString -- null pointer passed.");
  return __UTF8ToBString(text, static_cast<int32_t>(std::strlen(text)));
}

BString BString::__UTF8ToBString(const char* bytes, int32_t count) {
  if (bytes == nullptr) throw Velora::TextException("BString::__UTF8ToBString -- null pointer passed.");
  // Every path returns `result`, so that it is built in the caller's string
  // rather than moved there.
  BString result;
  if (count <= 0) return result;
  // Decoded straight into the new string's buffer. Zero bytes inside the
  // count become zero characters; bytes that do not convert give the empty
  // string.
  result.header_ = NewHeader(nullptr, 0, count + 1);
  if (result.header_ == nullptr) throw std::bad_alloc();
  tagbstring& record = result.header_->record;
  const int64_t units = ce::DecodeUtf8Into(std::string_view(bytes, static_cast<size_t>(count)), record.text);
  if (units <= 0) {
    result.Release();
    return result;
  }
  record.size = static_cast<int32_t>(units);
  record.text[record.size] = 0;
  return result;
}

BString BString::__ASCIIToBString(const char* text) {
  if (text == nullptr) throw Velora::TextException("BString::__ASCIIToBString -- null pointer passed.");
  return __ASCIIToBString(text, static_cast<int32_t>(std::strlen(text)));
}

// The device's 8-bit code page is Latin-1 here, whatever the process locale:
// every byte is the code unit of the same number.
BString BString::__ASCIIToBString(const char* bytes, int32_t count) {
  if (bytes == nullptr) throw Velora::TextException("BString::__ASCIIToBString -- null pointer passed.");
  if (count <= 0) return BString();
  std::u16string units(static_cast<size_t>(count), u'\0');
  for (int32_t i = 0; i < count; ++i) units[static_cast<size_t>(i)] = static_cast<unsigned char>(bytes[i]);
  return BString(units.data(), count);
}

zentrix::optional<int32_t> BString::ToLong() const {
  int32_t value;
  if (!zentrix::ScanSigned32(c_str(), &value)) return {};
  return value;
}

zentrix::optional<uint32_t> BString::ToUInt() const {
  uint32_t value;
  if (!zentrix::ScanUnsigned32(c_str(), &value)) return {};
  return value;
}

bool BString::TryGetInt(int32_t& value) const {
  int32_t read;
  if (!zentrix::ScanSigned32(c_str(), &read)) return false;
  value = read;
  return true;
}

}  // namespace Bstrlib
