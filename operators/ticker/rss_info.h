// RSSInfo: the ticker's current item as the home screen's script shows it.
#pragma once

#include <cstdint>

#include "foundation/lua/script_object.h"
#include "foundation/strings/bstring.h"

namespace Zeq::Services::RSSReader {

// Handed to the event's listeners as a script object they do not own.
struct RSSInfo : zentrix::IGetScriptObject {
  virtual ~RSSInfo() = default;

  Velora::string strTitle;
  Velora::string strDescription;  // the text that scrolls
  Velora::string strOtherInfo;    // a second line: a date and time or other information
  Velora::string strImagePath;
  int32_t nScrollSpeed = 0;  // percent; 100 is the normal speed
  int32_t IsRed = 0;         // non-zero: shown in red
  int32_t iScrollTime = 0;   // seconds, from the speed (library A's reader)

  // Filled by the binding module.
  static swig_type_info* s_pvSwigType;
  zentrix::SwigScriptObject GetScriptObject() override { return zentrix::SwigScriptObject{s_pvSwigType, this, false}; }
};

}  // namespace Zeq::Services::RSSReader
