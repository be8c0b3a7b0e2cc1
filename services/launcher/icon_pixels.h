// An icon's pixels as the icon cache keeps them: width × height 32-bit
// values (B, G, R, A in memory), bottom row first, in an anonymous mapping
// of their own rather than the program's heap, one value longer than the
// pixels. Written once by the thread that makes them, read-only after. The
// mapping of pixels that go is kept for the next icon of its size, a few of
// them at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Zeq::Services::Launcher {

class IconPixels {
 public:
  // Zeroed pixels of that size; null for a negative side or when the
  // mapping cannot be made.
  static std::shared_ptr<IconPixels> Map(int32_t width, int32_t height);

  ~IconPixels();
  IconPixels(const IconPixels&) = delete;
  IconPixels& operator=(const IconPixels&) = delete;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  uint8_t* Bits() { return bits_; }
  const uint8_t* Bits() const { return bits_; }

 private:
  IconPixels(int32_t width, int32_t height, uint8_t* bits, size_t mappedBytes)
      : width_(width), height_(height), bits_(bits), mappedBytes_(mappedBytes) {}

  int32_t width_;
  int32_t height_;
  uint8_t* bits_;
  size_t mappedBytes_;
};

}  // namespace Zeq::Services::Launcher
