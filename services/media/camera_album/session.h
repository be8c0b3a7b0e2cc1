// One imaging-kit session on the stack of a thumbnail call, with everything
// the kit keeps pointing at while it is open (the EXIF thumbnail's bytes, the
// scaled copy's pixels and their description): those live exactly as long as
// the session. Every opener first closes what is open; on failure nothing
// stays open.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/imaging_kit/imaging_kit.h"

namespace Velora::Services::CameraAlbum {

class Session {
 public:
  // The shorter side of OpenScaled's copy.
  static constexpr int32_t kScaledShortSide = 256;

  explicit Session(imaging_kit::ImagingKit& kit) : kit_(kit) {}
  ~Session() { Close(); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void Close();
  bool OpenFile(std::u16string_view path, int32_t type);
  bool OpenWithVendorData(std::u16string_view path, int32_t type);
  bool OpenExifThumbnail(std::u16string_view path, int32_t type);
  // The picture decoded and scaled here so that its shorter side is
  // kScaledShortSide (its longer side at most the kit's kMaxSide), opened as
  // raw 5-6-5 pixels.
  bool OpenScaled(std::u16string_view path);
  bool OpenRawBitmap(const imaging_kit::PixelDescription& raw);

  imaging_kit::Session* handle() const { return session_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

 private:
  // Reads the size of a freshly opened session; closes it on failure.
  bool TakeSize(imaging_kit::KitResult opened, int line);
  void Fail(imaging_kit::KitResult result, int line);

  imaging_kit::ImagingKit& kit_;
  imaging_kit::Session* session_ = nullptr;
  imaging_kit::Memory exifBlock_;
  std::vector<uint8_t> scaledPixels_;
  imaging_kit::Memory raw_;
  imaging_kit::PixelDescription rawBitmap_;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

// Pixels of a render target, 5-6-5, rows `stride` bytes apart.
struct Buffer {
  // Stride = width × 2 rounded up to four bytes; false, logged, without memory.
  bool Allocate(int32_t width, int32_t height);
  imaging_kit::PixelDescription Target();

  std::vector<uint8_t> pixels;
  imaging_kit::Memory memory;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
};

}  // namespace Velora::Services::CameraAlbum
