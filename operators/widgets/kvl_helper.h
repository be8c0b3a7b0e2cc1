// What the widget page measures: the room a string takes in a text element's
// font, wrapped within the element's layout width.
#pragma once

#include <cstdint>

#include "foundation/strings/bstring.h"
#include "platform/nuvex/gles_text.h"

namespace Velora::Services::KvL {

class KVLHelper {
 public:
  // 0 for no element or an empty string.
  static int32_t GetStringWidth(nuvex::GLESText* text, const Velora::string& s);
  static int32_t GetStringHeight(nuvex::GLESText* text, const Velora::string& s);
  KVLHelper() = delete;
};

}  // namespace Velora::Services::KvL
