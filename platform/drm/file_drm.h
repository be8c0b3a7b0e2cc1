// The phone's file rights management. A protected file is a container that
// ordinary readers cannot decode: a header "VLRDRM01" and the number of
// display uses left (32-bit little-endian; 0xFFFFFFFF for unlimited),
// followed by the content. Only the rights layer's own file functions hand
// out the content. Plain files are never protected; FileDrmProtectFile wraps
// one, as a content store or a test would. The container lives in the file
// itself, so every process of the device sees the same rights.
#pragma once

#include "platform/ce/errors.h"
#include "platform/ce/types.h"

// The rights the phone asks for; only displaying is granted by this layer.
constexpr DWORD FDRRF_PLAY = 0x1;
constexpr DWORD FDRRF_DISPLAY = 0x2;
// Ask without showing the rights dialog.
constexpr DWORD FDRVF_NOUI = 0x1;
constexpr DWORD FDRM_UNLIMITED_USES = 0xFFFFFFFFu;
// The answer when a right is missing or used up.
constexpr HRESULT E_DRM_NO_RIGHTS = HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);

// A file opened through the rights layer; null when none.
struct DrmFile;
using HDRMFILE = DrmFile*;

// S_OK with *isDrm telling whether the file is a protected container;
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when it cannot be read.
HRESULT FileDrmIsDRM(LPCWSTR path, BOOL* isDrm);

// S_OK when the file grants the right now. E_DRM_NO_RIGHTS when it does not
// (uses spent, a right other than display); E_FAIL when the file is not
// protected or its rights cannot be read (a damaged header). The parent
// window only owns the dialog the phone may show; none is shown here.
HRESULT FileDrmVerifyRights(HWND parent, LPCWSTR path, DWORD right, DWORD flags);

// The content of a protected file, read at once; null (with the last error
// set) when the file is not protected or cannot be read.
HDRMFILE FileDrmCreateFile(LPCWSTR path);
DWORD FileDrmGetFileSize(HDRMFILE file);
// Reads on from where the last read stopped; FALSE for a null file.
BOOL FileDrmReadFile(HDRMFILE file, void* buffer, DWORD size, DWORD* read);
// Counts one use of the right against the file (written back to its header);
// unlimited rights stay unlimited. E_DRM_NO_RIGHTS when none is left.
HRESULT FileDrmCommitRights(HDRMFILE file, DWORD right, DWORD flags);
BOOL FileDrmCloseFile(HDRMFILE file);

// Wraps a plain file in place as a protected one with that many display uses.
// E_FAIL for a file already protected.
HRESULT FileDrmProtectFile(LPCWSTR path, DWORD displayUses);
