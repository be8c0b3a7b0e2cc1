/*
 * Builds a fresh EXIF block in libexif with Intel byte order, an optional Orientation entry in IFD
 * 0 and an optional thumbnail. It saves the block and splices it into the JPEG as an APP1 segment
 * directly after the FF D8 start marker.
 */
#include "platform/imaging_kit/exif_writer.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/imaging_kit/exif_functions.h"

namespace imaging_kit {
namespace {

// An APP1 segment's length field counts itself and is 16 bits.
constexpr size_t kMaxSegmentPayload = 0xFFFF - 2;

}  // namespace

HRESULT InsertExif(std::span<const uint8_t> jpeg, const ExifContent& content, std::vector<uint8_t>& out) {
  if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return E_INVALIDARG;
  const ExifFunctions* functions = ProcessExif();
  if (functions == nullptr) return E_FAIL;
  std::unique_ptr<ExifData, ExifDataRelease> exif(functions->dataNew(), ExifDataRelease{functions});
  if (!exif) return E_OUTOFMEMORY;
  const ExifByteOrder order = EXIF_BYTE_ORDER_INTEL;
  functions->dataSetByteOrder(exif.get(), order);
  functions->dataSetDataType(exif.get(), EXIF_DATA_TYPE_COMPRESSED);
  if (content.orientation) {
    ExifEntry* entry = functions->entryNew();
    if (!entry) return E_OUTOFMEMORY;
    // The entry is added to IFD 0 before it is initialised, so it already belongs to that content;
    // entryUnref then drops only this function's own reference.
    functions->contentAddEntry(exif->ifd[EXIF_IFD_0], entry);
    functions->entryInitialize(entry, EXIF_TAG_ORIENTATION);
    // The same order is set as the data's byte order, so the short reads back as written.
    functions->setShort(entry->data, order, static_cast<ExifShort>(*content.orientation));
    functions->entryUnref(entry);
  }
  if (!content.thumbnail.empty()) {
    // libexif frees the thumbnail with its default allocator, free().
    exif->data = static_cast<unsigned char*>(std::malloc(content.thumbnail.size()));
    if (!exif->data) return E_OUTOFMEMORY;
    std::memcpy(exif->data, content.thumbnail.data(), content.thumbnail.size());
    exif->size = static_cast<unsigned int>(content.thumbnail.size());
  }
  unsigned char* saved = nullptr;
  unsigned int length = 0;
  functions->dataSaveData(exif.get(), &saved, &length);
  std::unique_ptr<unsigned char, decltype(&std::free)> block(saved, &std::free);
  // Early returns still unref the EXIF data through its handle, and the saved block is freed by
  // its own holder.
  if (!saved || length == 0 || length > kMaxSegmentPayload) return E_INVALIDARG;
  out.clear();
  out.reserve(jpeg.size() + length + 4);
  out.insert(out.end(), jpeg.begin(), jpeg.begin() + 2);
  // The length field counts its own two bytes and is written big-endian: a 1000-byte block gives
  // 1002, written as 0x03 0xEA.
  const size_t segmentLength = length + 2;
  out.insert(out.end(), {0xFF, 0xE1, static_cast<uint8_t>(segmentLength >> 8), static_cast<uint8_t>(segmentLength)});
  out.insert(out.end(), saved, saved + length);
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return S_OK;
}

}  // namespace imaging_kit
