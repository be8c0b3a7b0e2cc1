// Words for the failures a line must name rather than leave as a bare
// number: what ran out (descriptors, memory, threads, the disk) or refused
// (access, read-only media), so that a reader of the line need not look the
// code up.
#pragma once

#include <filesystem>
#include <string>

#include "platform/ce/types.h"

namespace ce {

// The words for a Win32 error code; null for a code without words of its own.
const char16_t* ErrorWords(DWORD error);

// A failure's error code with the words for it where it has some: "out of
// memory (error 8)", or "(error N)" alone.
std::u16string ErrorText(DWORD error);

// What a failed call's error code says at the end of a line: " (error N)",
// after the words for what ran out or refused where the code has some
// (": out of descriptors (error 4)").
std::u16string ErrorReason(DWORD error);

// ErrorReason for a call on a file at `where`: a full disk whose file system
// has no inode left says so ("no file can be added, the disk has no free
// inodes"), as freeing bytes would not help there.
std::u16string ErrorReason(DWORD error, const std::filesystem::path& where);

// The Win32 error a failed call's HRESULT carries (HRESULT_FROM_WIN32);
// ERROR_SUCCESS for one that carries none.
DWORD Win32ErrorOf(HRESULT result);

// The Win32 error of a call that failed with `failed`: the one it carries,
// ERROR_GEN_FAILURE where it carries none.
DWORD FailureErrorOf(HRESULT failed);

// The words for a failed call's HRESULT: those of the Win32 error it carries
// (HRESULT_FROM_WIN32), or of E_FAIL; null for any other.
const char16_t* ResultWords(HRESULT result);

}  // namespace ce
