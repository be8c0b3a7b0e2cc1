// The Home key as the phone's keyboard handler passes it on: each program
// that wants it registers a REG_DWORD value under HKCU
// ControlPanel\Keybd\ChangeHomeByPostMessage, named after its top-level
// window's class, holding the message to post to that window.
#pragma once

#include <functional>
#include <string>
#include <utility>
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

// Class name and message of each REG_DWORD value of the key into `found`;
// values of other types register nothing. ERROR_SUCCESS also when the key
// is not there; otherwise why the key could not be read (nothing found then),
// since a read that failed says nothing of what is registered. A
// registration longer than any the key was sized for, added between sizing
// and reading, makes it size and read again, a few times at most; `sized`,
// when given, runs between the two.
LONG ReadHomeKeyRegistrations(std::vector<std::pair<std::u16string, UINT>>* found,
                              const std::function<void()>& sized = {});

// Posts each running registered window its message (wParam 0, lParam 0).
HomeKeyPress PostHomeKey();

}  // namespace velora::device
