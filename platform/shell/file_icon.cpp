#include "platform/shell/file_icon.h"

#include <string>

#include "platform/ce/files/file_attributes.h"
#include "platform/ce/text.h"
#include "platform/shell/shortcut.h"

namespace {

bool IsFile(const std::u16string& cePath) {
  const DWORD attributes = GetFileAttributesW(cePath.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Empty when the file shows no picture.
std::u16string PictureOf(const std::u16string& cePath) {
  std::u16string picture = cePath + u".png";
  if (shell::IsShortcutPath(cePath)) {
    // Reading it is the test that the shortcut is a file.
    const auto shortcut = shell::ReadShortcut(cePath);
    if (!shortcut) return {};
    picture = shortcut->picture.empty() ? shortcut->target + u".png" : shortcut->picture;
  } else if (!IsFile(cePath)) {
    return {};
  }
  return IsFile(picture) ? picture : std::u16string{};
}

}  // namespace

uintptr_t SHGetFileInfo(LPCWSTR path, DWORD, SHFILEINFO* info, UINT, UINT flags) {
  if (path == nullptr || info == nullptr || (flags & SHGFI_ICON) == 0) return 0;
  const std::u16string picture = PictureOf(std::u16string(path, ce::TextLength(path)));
  if (picture.empty()) return 0;
  info->hIcon = ce::IconForPicture(picture);
  return info->hIcon != nullptr ? 1 : 0;
}

BOOL DestroyIcon(HICON) { return TRUE; }
