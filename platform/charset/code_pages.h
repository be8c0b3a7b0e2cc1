// The platform's code-page functions: whether a code page exists, and text
// of a code page to UTF-16 and back. Failures answer 0 and set the calling
// thread's last error, as the phone's functions do.
#pragma once

#include "platform/ce/types.h"
#include "platform/charset/code_page_names.h"

constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;

constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;

BOOL IsValidCodePage(UINT codePage);

// `count` -1 reads up to and with the terminating zero byte. With `wideCount`
// 0 answers the units needed. MB_ERR_INVALID_CHARS fails the call
// (ERROR_NO_UNICODE_TRANSLATION) on bytes that do not convert; without it
// they become a replacement character. Other flags: ERROR_INVALID_FLAGS; no
// bytes or an unknown code page: ERROR_INVALID_PARAMETER; a buffer too small:
// ERROR_INSUFFICIENT_BUFFER.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* bytes, int count, char16_t* wide, int wideCount);

// UTF-8 (65001) only, as the device needs no other; lone surrogates become
// U+FFFD. Flags must be 0. `count` -1 and `byteCount` 0 as above.
int WideCharToMultiByte(UINT codePage, DWORD flags, const char16_t* wide, int count, char* bytes, int byteCount);
