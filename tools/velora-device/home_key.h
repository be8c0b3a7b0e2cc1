// The Home key as the phone's keyboard handler passes it on: each program
// that wants it registers a REG_DWORD value under HKCU
// ControlPanel\Keybd\ChangeHomeByPostMessage, named after its top-level
// window's class, holding the message to post to that window.
#pragma once

namespace velora::device {

inline constexpr char16_t kHomeKeyRegistrations[] = u"ControlPanel\\Keybd\\ChangeHomeByPostMessage";

// Posts each running registered window its message (wParam 0, lParam 0);
// answers how many were posted to.
int PostHomeKey();

}  // namespace velora::device
