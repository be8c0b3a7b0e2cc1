// The multi-language object: what a charset name stands for, and conversion
// of text between two code pages. Made and dropped per use; it holds nothing.
#pragma once

#include <string_view>

#include "platform/ce/types.h"

struct MIMECSETINFO {
  UINT uiCodePage;          // the charset's family code page
  UINT uiInternetEncoding;  // the code page that the charset's bytes are in
};

class MultiLanguage {
 public:
  // Charset names are compared without regard to ASCII case. E_INVALIDARG for
  // a name the device does not know.
  HRESULT GetCharsetInfo(std::u16string_view charset, MIMECSETINFO* info) const;
  // S_OK when text of the one code page can be converted to the other, else S_FALSE.
  HRESULT IsConvertible(DWORD source, DWORD target) const;
  // Converts *sourceSize bytes. Without a target buffer, *targetSize becomes
  // the bytes needed; with one, at most *targetSize bytes are written and
  // *targetSize becomes their count. The mode word carries nothing here.
  HRESULT ConvertString(DWORD* mode, DWORD source, DWORD target, const uint8_t* sourceBytes, UINT* sourceSize,
                        uint8_t* targetBytes, UINT* targetSize) const;
};
