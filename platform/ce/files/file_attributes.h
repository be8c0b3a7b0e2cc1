// What the phone's file system says of a path: whether something is there,
// whether it is a folder and whether it is hidden. The host keeps no hidden
// flag that survives copies and version control, so a name beginning with
// "." is the hidden attribute, as Unix shells hide such names.
#pragma once

#include <filesystem>

#include "platform/ce/types.h"

constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_NORMAL for a file,
// with FILE_ATTRIBUTE_HIDDEN added for a hidden one (a lone NORMAL is dropped);
// INVALID_FILE_ATTRIBUTES with ERROR_FILE_NOT_FOUND when nothing is there,
// or ERROR_PATH_NOT_FOUND when the path is missing or leaves the device's
// file system.
DWORD GetFileAttributesW(LPCWSTR path);

namespace ce {

// The attributes of an entry that exists, from its host status and name.
DWORD AttributesOf(const std::filesystem::path& hostPath, bool isDirectory);

}  // namespace ce
