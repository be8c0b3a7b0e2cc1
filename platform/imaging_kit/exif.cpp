/*
 * Reads a file's EXIF Orientation and embedded thumbnail through the process's libexif. The file's
 * EXIF data goes into a handle that unrefs it through the same function table, and either answer
 * is empty when libexif is absent or the file yields no EXIF data.
 */
#include "platform/imaging_kit/exif.h"

#include <memory>

#include "platform/imaging_kit/exif_functions.h"

namespace imaging_kit {
namespace {

using ExifHandle = std::unique_ptr<ExifData, ExifDataRelease>;

// Nothing when libexif cannot be loaded, as for a file without EXIF data.
ExifHandle Load(const ExifFunctions* functions, const std::filesystem::path& hostPath) {
  // A null handle never calls its deleter, so the null table is never used.
  if (functions == nullptr) return ExifHandle(nullptr, ExifDataRelease{functions});
  return ExifHandle(functions->dataNewFromFile(hostPath.c_str()), ExifDataRelease{functions});
}

}  // namespace

std::optional<int32_t> ReadOrientation(const std::filesystem::path& hostPath) {
  const ExifFunctions* functions = ProcessExif();
  const ExifHandle exif = Load(functions, hostPath);
  if (!exif) return std::nullopt;
  ExifEntry* entry = functions->contentGetEntry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
  // The format, count and size checks make getShort read two bytes that belong to a SHORT entry.
  if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || entry->size < 2) return std::nullopt;
  const int32_t orientation = functions->getShort(entry->data, functions->dataGetByteOrder(exif.get()));
  if (orientation < 1 || orientation > 8) return std::nullopt;
  return orientation;
}

std::vector<uint8_t> ReadEmbeddedThumbnail(const std::filesystem::path& hostPath) {
  const ExifHandle exif = Load(ProcessExif(), hostPath);
  if (!exif || !exif->data || exif->size == 0) return {};
  return {exif->data, exif->data + exif->size};
}

}  // namespace imaging_kit
