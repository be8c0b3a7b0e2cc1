// The window messages between the home screen and the widget service. Note
// that WM_USER + 100 is the hard alert to the control window and the list
// fill to the list window.
#pragma once

#include "platform/ce/windows/windows.h"

namespace Velora::Services::KvL {

// To the control window.
inline constexpr UINT kOpenHardAlert = WM_USER + 100;
inline constexpr UINT kStartCheck = WM_USER + 107;
inline constexpr UINT kStopCheck = WM_USER + 108;
inline constexpr UINT kRetry = WM_USER + 109;
// To the list window.
inline constexpr UINT kPrepareList = WM_USER + 105;
inline constexpr UINT kFillList = WM_USER + 100;
inline constexpr UINT kFillIcon = WM_USER + 101;
inline constexpr UINT kEndList = WM_USER + 106;
inline constexpr UINT kOpen = WM_USER + 102;

// A service that has not answered in this time counts as absent: the home
// screen never waits longer on it.
inline constexpr UINT kServiceAnswerMs = 2000;

// An icon: 64 × 64 pixels of 32 bits, the rows bottom first as seen by us.
inline constexpr int32_t kIconSide = 64;
inline constexpr size_t kIconBytes = kIconSide * kIconSide * 4;

}  // namespace Velora::Services::KvL
