// An icon of the device as an engine image, for scripts that show other
// programs' icons (program items, the tray).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/ce/icons/icons.h"
#include "platform/imaging/bitmap.h"
#include "platform/nuvex/image.h"

namespace Velora::Services::Launcher {

// The icon's picture scaled to width × height; pixels the icon's mask leaves
// out (fully transparent in the picture) become fully transparent, every
// other one opaque with its colour as drawn. Null when the handle names no
// picture, the picture cannot be read or a side is below 1.
std::shared_ptr<nuvex::Image> CreateImageFromIcon(HICON icon, int32_t width, int32_t height);

// The icon's picture scaled to width × height, top row first, before the
// mask's rule is applied; nullopt where CreateImageFromIcon answers null.
std::optional<imaging::Bitmap> DrawIcon(HICON icon, int32_t width, int32_t height);

// The same for the picture file at a host path, for a caller that found the
// picture itself and so needs no handle; nullopt when it cannot be read.
std::optional<imaging::Bitmap> DrawPicture(const std::filesystem::path& hostPicture, int32_t width, int32_t height);

}  // namespace Velora::Services::Launcher
