// The platform's picture picker. The phone shows its user a screen of
// pictures; here the device is told beforehand what the next showing answers
// (velora-device picker next PATH | cancel), and cancelling is what a
// showing answers when nobody said. Each showing is written to the launch
// journal as "picture picker FLAGS DIRECTORY", the flags in hexadecimal.
#pragma once

#include <optional>
#include <string>

#include "platform/ce/types.h"

// Extended flags of a showing: pictures as thumbnails; protected pictures
// offered, or left out.
constexpr DWORD OFN_EXFLAG_THUMBNAILVIEW = 0x00000002;
constexpr DWORD OFN_EXFLAG_HIDEPROTECTED = 0x00010000;
constexpr DWORD OFN_EXFLAG_SHOWPROTECTED = 0x01000000;

// The error a cancelled showing leaves.
constexpr DWORD ERROR_CANCELLED = 1223;

// What a showing asks for. The phone's record is 84 bytes; here it is typed
// and carries only what the stand-in reads.
struct OPENFILENAMEEX {
  DWORD lStructSize;
  HWND hwndOwner;
  LPWSTR lpstrFile;  // receives the picked path, terminated
  DWORD nMaxFile;    // room at lpstrFile, the terminator included
  LPCWSTR lpstrInitialDir;
  DWORD ExFlags;
};

// The size the phone's callers write into lStructSize.
constexpr DWORD kOpenFileNameExSize = 84;

// TRUE with the path in lpstrFile when the showing was told a path. FALSE
// with ERROR_CANCELLED when it was cancelled, ERROR_INSUFFICIENT_BUFFER when
// the path does not fit, ERROR_INVALID_PARAMETER for a missing record or
// buffer, ERROR_WRITE_FAULT when the journal cannot be written.
BOOL GetOpenFileNameEx(OPENFILENAMEEX* request);

namespace shell {

// What the next showing answers: a path, or nullopt to cancel it. False when
// the device cannot keep it, with errno saying why (EROFS, ENOSPC ...).
bool SetNextPickedPicture(const std::optional<std::u16string>& path);

}  // namespace shell
