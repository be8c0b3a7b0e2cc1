#include "services/launcher/image_from_icon.h"

#include <vector>

#include "platform/ce/files/paths.h"
#include "platform/imaging/decoder.h"
#include "platform/imaging/scale.h"
#include "services/launcher/icon_bitmap_file.h"

namespace Velora::Services::Launcher {

std::optional<imaging::Bitmap> DrawIcon(HICON icon, int32_t width, int32_t height) {
  const auto picture = ce::IconPicture(icon);
  const auto hostPicture = picture ? ce::MapPath(*picture) : std::nullopt;
  if (!hostPicture) return std::nullopt;
  return DrawPicture(*hostPicture, width, height);
}

std::optional<imaging::Bitmap> DrawPicture(const std::filesystem::path& hostPicture, int32_t width, int32_t height) {
  if (width < 1 || height < 1) return std::nullopt;
  imaging::Bitmap decoded;
  if (FAILED(imaging::DecodeHostImageFile(hostPicture, decoded))) return std::nullopt;
  // Pictures are mostly drawn at the icon size already.
  if (decoded.GetSize() == imaging::Size{width, height}) return decoded;
  imaging::Bitmap scaled;
  if (FAILED(imaging::ScaleBilinear(decoded, {width, height}, scaled))) return std::nullopt;
  return scaled;
}

std::shared_ptr<nuvex::Image> CreateImageFromIcon(HICON icon, int32_t width, int32_t height) {
  const std::optional<imaging::Bitmap> scaled = DrawIcon(icon, width, height);
  if (!scaled) return nullptr;
  // The picture's own transparency is the icon's mask: where it is fully
  // transparent the icon shows what lies behind it.
  const std::vector<uint8_t> file = IconBitmapFile(*scaled, *scaled);
  auto image = std::make_shared<nuvex::Image>();
  if (!image->LoadMemory(file.data(), file.size())) return nullptr;
  return image;
}

}  // namespace Velora::Services::Launcher
