// The phone library's outgoing call: the phone's dialer places it, outside
// Velora, so a call is the journal line "call NUMBER", or
// "call NUMBER (NAME)" with a called party.
#pragma once

#include "platform/ce/types.h"

// Placing the call as the user's settings say.
constexpr DWORD PMCF_DEFAULT = 0x00000001;

// What a call asks for. The phone's record is 28 bytes; here it is typed.
struct PHONEMAKECALLINFO {
  DWORD cbSize;
  DWORD dwFlags;
  LPCWSTR pszDestAddress;
  LPCWSTR pszAppName;
  LPCWSTR pszCalledParty;
  LPCWSTR pszComment;
};

// The size the phone's callers write into cbSize.
constexpr DWORD kPhoneMakeCallInfoSize = 28;

// 0 when the call was placed; ERROR_INVALID_PARAMETER for a missing record or
// number, ERROR_WRITE_FAULT when the journal cannot be written.
LONG PhoneMakeCall(const PHONEMAKECALLINFO* info);
