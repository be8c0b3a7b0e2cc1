// The shell's icon of a file: a picture of the phone's file system. A
// shortcut shows its own picture when it names one, else its target's;
// any other file shows the picture FILE + ".png" beside it, when there is one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ce/icons/icons.h"
#include "platform/ce/types.h"

constexpr UINT SHGFI_ICON = 0x100;

struct SHFILEINFO {
  HICON hIcon = nullptr;
};

// Non-zero with `info->hIcon` set when `flags` asks for the icon and the file
// has one; 0 otherwise (nothing at the path, no picture, a damaged shortcut).
uintptr_t SHGetFileInfo(LPCWSTR path, DWORD attributes, SHFILEINFO* info, UINT infoSize, UINT flags);
// Icons are device-wide names of pictures: nothing to free.
BOOL DestroyIcon(HICON icon);

namespace shell {

struct FilePicture {
  std::u16string cePath;           // what the file's icon handle names
  std::filesystem::path hostPath;  // where the picture was found
};

// The picture SHGetFileInfo gives the file's icon for, found the same way;
// nullopt where it gives none. For a caller that draws the picture at once:
// it reads the picture where it was found instead of mapping its path again.
std::optional<FilePicture> FilePictureOf(std::u16string_view cePath);
// The same without looking whether the picture is there, for a caller that
// reads it at once and so learns that from the read.
std::optional<FilePicture> PictureToRead(std::u16string_view cePath);

}  // namespace shell
