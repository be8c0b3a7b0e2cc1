#include "platform/shell/file_icon.h"

#include <system_error>

#include "platform/ce/files/paths.h"
#include "platform/ce/text.h"
#include "platform/shell/shortcut.h"

namespace {

namespace fs = std::filesystem;

// A host path that is there and is no folder.
bool IsHostFile(const fs::path& host) {
  std::error_code ec;
  const fs::file_status status = fs::status(host, ec);
  return !ec && fs::exists(status) && !fs::is_directory(status);
}

// The host path of a file of the phone that is there and is no folder.
std::optional<fs::path> HostFile(std::u16string_view cePath) {
  auto host = ce::MapPath(cePath);
  if (!host || !IsHostFile(*host)) return std::nullopt;
  return host;
}

}  // namespace

namespace shell {

std::optional<FilePicture> PictureToRead(std::u16string_view cePath) {
  std::u16string picture;
  if (IsShortcutPath(cePath)) {
    // Reading it is the test that the shortcut is a file.
    const auto shortcut = ReadShortcut(cePath);
    if (!shortcut) return std::nullopt;
    picture = shortcut->picture.empty() ? shortcut->target + u".png" : shortcut->picture;
  } else if (HostFile(cePath)) {
    picture = std::u16string(cePath) + u".png";
  } else {
    return std::nullopt;
  }
  auto host = ce::MapPath(picture);
  if (!host) return std::nullopt;
  return FilePicture{std::move(picture), std::move(*host)};
}

std::optional<FilePicture> FilePictureOf(std::u16string_view cePath) {
  auto picture = PictureToRead(cePath);
  if (!picture || !IsHostFile(picture->hostPath)) return std::nullopt;
  return picture;
}

}  // namespace shell

uintptr_t SHGetFileInfo(LPCWSTR path, DWORD, SHFILEINFO* info, UINT, UINT flags) {
  if (path == nullptr || info == nullptr || (flags & SHGFI_ICON) == 0) return 0;
  const auto picture = shell::FilePictureOf({path, ce::TextLength(path)});
  if (!picture) return 0;
  info->hIcon = ce::IconForPicture(picture->cePath);
  return info->hIcon != nullptr ? 1 : 0;
}

BOOL DestroyIcon(HICON) { return TRUE; }
