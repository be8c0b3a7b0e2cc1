// Small pictures the tests build themselves, pixel by pixel, and the device
// files made from them.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ce/files/paths.h"
#include "platform/imaging/bitmap.h"
#include "platform/imaging/encoder.h"
#include "tests/support/device_fixture.h"

namespace velora::testing {

struct Bgra {
  uint8_t b, g, r, a;
  bool operator==(const Bgra&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Bgra& p) {
  return out << "BGRA(" << int{p.b} << "," << int{p.g} << "," << int{p.r} << "," << int{p.a} << ")";
}

// A 4 × 2 picture: top row red, green, blue, white; bottom row black, grey
// (128), yellow, half-transparent magenta (alpha 128).
inline constexpr std::array<Bgra, 8> kFourByTwo = {{
    {0, 0, 255, 255},
    {0, 255, 0, 255},
    {255, 0, 0, 255},
    {255, 255, 255, 255},
    {0, 0, 0, 255},
    {128, 128, 128, 255},
    {0, 255, 255, 255},
    {255, 0, 255, 128},
}};

inline imaging::Bitmap MakeBitmap(int32_t width, int32_t height, const Bgra* pixels) {
  imaging::Bitmap bitmap;
  EXPECT_EQ(bitmap.Create(width, height), S_OK);
  for (int32_t y = 0; y < height; ++y) {
    std::memcpy(bitmap.Row(y),
                pixels + static_cast<size_t>(y) * static_cast<size_t>(width),
                static_cast<size_t>(width) * sizeof(Bgra));
  }
  return bitmap;
}

inline imaging::Bitmap FourByTwo() { return MakeBitmap(4, 2, kFourByTwo.data()); }

// Each pixel's colour from its position: b = x, g = y, r = x + y (mod 256).
inline imaging::Bitmap Gradient(int32_t width, int32_t height) {
  imaging::Bitmap bitmap;
  EXPECT_EQ(bitmap.Create(width, height), S_OK);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const Bgra pixel{static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x + y), 255};
      std::memcpy(bitmap.Row(y) + x * 4, &pixel, 4);
    }
  }
  return bitmap;
}

inline Bgra PixelAt(const imaging::Bitmap& bitmap, int32_t x, int32_t y) {
  Bgra pixel{};
  std::memcpy(&pixel, bitmap.Row(y) + x * 4, 4);
  return pixel;
}

// The bitmap encoded (PNG losslessly) into the device file at the CE path.
inline void WritePicture(const std::u16string& cePath, const imaging::Bitmap& bitmap,
                         imaging::Codec codec = imaging::Codec::Png) {
  const auto host = ce::MapPath(cePath);
  ASSERT_TRUE(host);
  std::filesystem::create_directories(host->parent_path());
  ASSERT_EQ(imaging::EncodeToFile(bitmap, codec, {}, cePath), S_OK);
}

}  // namespace velora::testing
