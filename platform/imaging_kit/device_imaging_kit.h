// The imaging kit on the device: decodes through platform/imaging, reads EXIF
// through libexif, and keeps its own blocks in the program's allocator.
#pragma once

#include <atomic>

#include "platform/imaging_kit/imaging_kit.h"

namespace imaging_kit {

class DeviceImagingKit : public ImagingKit {
 public:
  explicit DeviceImagingKit(AllocationHooks hooks);

  KitResult FileTypeOf(std::u16string_view cePath, int32_t& type) override;
  KitResult ReadExifOrientation(std::u16string_view cePath, int32_t& orientation) override;
  KitResult ReadExifThumbnail(std::u16string_view cePath, Memory& out) override;
  void FreeMemory(Memory& block) override;
  KitResult ReadVendorSegment(std::u16string_view cePath) override;

  KitResult OpenFile(std::u16string_view cePath, int32_t type, Session*& out) override;
  KitResult OpenMemory(std::span<const uint8_t> bytes, int32_t type, Session*& out) override;
  KitResult OpenRawBitmap(const PixelDescription* raw, Session*& out) override;

  KitResult GetSize(Session* session, ImageSize& size) override;
  KitResult SetDecoderOption(Session* session, int32_t option) override;
  KitResult SetScaleMode(Session* session, int32_t mode) override;
  KitResult AddQuarterTurn(Session* session) override;
  KitResult SetQuarterTurn(Session* session, int32_t code) override;
  KitResult EndQuarterTurn(Session* session) override;
  KitResult AddCrop(Session* session, int32_t x, int32_t y, int32_t width, int32_t height) override;
  KitResult Render(Session* session, const PixelDescription& target, int32_t flags) override;
  void Close(Session* session) override;

  // Sessions opened and not yet closed: a caller that forgets one leaks it.
  int32_t OpenSessionCount() const { return openSessions_.load(); }

 private:
  KitResult Adopt(Session* session, Session*& out);

  AllocationHooks hooks_;
  std::atomic<int32_t> openSessions_{0};
};

}  // namespace imaging_kit
