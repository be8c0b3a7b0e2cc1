// The imaging kit: sessions that open a picture (a file, bytes in memory or
// raw pixels), turn it by quarter turns, crop it and render it into a 16-bit
// 5-6-5 target that it fills completely. The album calls it through this
// interface so that a test can watch which sources it opens.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/imaging_kit/kit_types.h"

namespace imaging_kit {

class ImagingKit {
 public:
  virtual ~ImagingKit() = default;

  // The type by the path's extension (the FileType values).
  virtual KitResult FileTypeOf(std::u16string_view cePath, int32_t& type) = 0;
  // The EXIF Orientation tag of a file (1 … 8); an error when the file has
  // no EXIF data or no such tag.
  virtual KitResult ReadExifOrientation(std::u16string_view cePath, int32_t& orientation) = 0;
  // The picture embedded in a file's EXIF data, in a block of the program's
  // allocator; free it with FreeMemory.
  virtual KitResult ReadExifThumbnail(std::u16string_view cePath, Memory& out) = 0;
  virtual void FreeMemory(Memory& block) = 0;
  // The kit's own application segment of a JPEG file it wrote. This kit
  // writes no files, so the segment is never present.
  virtual KitResult ReadVendorSegment(std::u16string_view cePath) = 0;

  virtual KitResult OpenFile(std::u16string_view cePath, int32_t type, Session*& out) = 0;
  // The bytes are read when rendering: the caller keeps them alive until Close.
  virtual KitResult OpenMemory(std::span<const uint8_t> bytes, int32_t type, Session*& out) = 0;
  // So are the description and its pixels.
  virtual KitResult OpenRawBitmap(const PixelDescription* raw, Session*& out) = 0;

  virtual KitResult GetSize(Session* session, ImageSize& size) = 0;
  virtual KitResult SetDecoderOption(Session* session, int32_t option) = 0;
  virtual KitResult SetScaleMode(Session* session, int32_t mode) = 0;
  virtual KitResult AddQuarterTurn(Session* session) = 0;
  virtual KitResult SetQuarterTurn(Session* session, int32_t code) = 0;
  virtual KitResult EndQuarterTurn(Session* session) = 0;
  // In the turned picture's coordinates; sides kMinCropSide … kMaxSide.
  virtual KitResult AddCrop(Session* session, int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  // Scales the (turned, cropped) picture to cover the target, centred, and
  // fills every pixel of it. The target must be kColorRgb565 with sides
  // 1 … kMaxSide and a stride that holds a row.
  virtual KitResult Render(Session* session, const PixelDescription& target, int32_t flags) = 0;
  virtual void Close(Session* session) = 0;
};

}  // namespace imaging_kit
