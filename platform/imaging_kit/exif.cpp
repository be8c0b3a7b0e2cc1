#include "platform/imaging_kit/exif.h"

#include <libexif/exif-data.h>

#include <memory>

namespace imaging_kit {
namespace {

struct ExifDataRelease {
  void operator()(ExifData* data) const { exif_data_unref(data); }
};
using ExifHandle = std::unique_ptr<ExifData, ExifDataRelease>;

ExifHandle Load(const std::filesystem::path& hostPath) { return ExifHandle(exif_data_new_from_file(hostPath.c_str())); }

}  // namespace

std::optional<int32_t> ReadOrientation(const std::filesystem::path& hostPath) {
  const ExifHandle exif = Load(hostPath);
  if (!exif) return std::nullopt;
  ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
  if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || entry->size < 2) return std::nullopt;
  const int32_t orientation = exif_get_short(entry->data, exif_data_get_byte_order(exif.get()));
  if (orientation < 1 || orientation > 8) return std::nullopt;
  return orientation;
}

std::vector<uint8_t> ReadEmbeddedThumbnail(const std::filesystem::path& hostPath) {
  const ExifHandle exif = Load(hostPath);
  if (!exif || !exif->data || exif->size == 0) return {};
  return {exif->data, exif->data + exif->size};
}

}  // namespace imaging_kit
