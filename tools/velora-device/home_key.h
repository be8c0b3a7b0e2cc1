// The Home key as the phone's keyboard handler passes it on: each program
// that wants it registers a REG_DWORD value under HKCU
// ControlPanel\Keybd\ChangeHomeByPostMessage, named after its top-level
// window's class, holding the message to post to that window.
#pragma once

#include <string>
#include <vector>

#include "platform/ce/types.h"

namespace velora::device {

inline constexpr char16_t kHomeKeyRegistrations[] = u"ControlPanel\\Keybd\\ChangeHomeByPostMessage";

// A registered program the Home key did not reach, and why: its window could
// not be looked for (lookUpFailed), or it was found but the post failed,
// ERROR_TIMEOUT when the program did not answer (stopped, hung).
struct HomeKeyMiss {
  std::u16string className;
  bool lookUpFailed = false;
  DWORD error = 0;
};

struct HomeKeyPress {
  // Why the registrations could not be read; nothing was posted then.
  DWORD readError = 0;
  int posted = 0;
  // A registered program that is not running is no miss.
  std::vector<HomeKeyMiss> missed;
};

// Posts each running registered window its message (wParam 0, lParam 0).
HomeKeyPress PostHomeKey();

}  // namespace velora::device
