// The values the imaging kit exchanges with its callers: result codes, file
// types, colour formats and the five-field pixel descriptions.
#pragma once

#include <cstdint>

namespace imaging_kit {

// Every kit operation answers 0 on success, else one of these.
using KitResult = int32_t;
inline constexpr KitResult kOk = 0;
inline constexpr KitResult kErrorUnknownType = 1;
inline constexpr KitResult kErrorNotFound = 2;
inline constexpr KitResult kErrorDecode = 3;
inline constexpr KitResult kErrorArgument = 4;
inline constexpr KitResult kErrorNoMemory = 5;
inline constexpr KitResult kErrorNoSession = 6;
inline constexpr KitResult kErrorAbsent = 7;

enum FileType : int32_t { kJpeg = 1, kPng = 2, kGif = 3, kBmp = 4, kWbmp = 5, kTiff = 6 };

// 16-bit 5-6-5 pixels, the only output format. Input pixels of any other
// depth are described with kColorTrueColour; their bytes per pixel come from
// the stride: 4 when a row holds width × 4 bytes, else 3 (B, G, R order).
inline constexpr int32_t kColorRgb565 = 32;
inline constexpr int32_t kColorTrueColour = 8;

// The longest side a crop or a render target may have.
inline constexpr int32_t kMaxSide = 16383;
// A crop's sides start at this many pixels.
inline constexpr int32_t kMinCropSide = 10;

struct Memory {
  uint32_t length = 0;
  uint8_t* data = nullptr;
};

// The input of a raw-bitmap session and the output of a render alike: the
// caller keeps `memory` and its pixels alive for as long as the kit uses them.
struct PixelDescription {
  Memory* memory = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
  int32_t format = kColorRgb565;
};

struct ImageSize {
  int32_t width = 0;
  int32_t height = 0;
};

// Quarter turns clockwise by the kit's codes.
inline constexpr int32_t kTurn270 = 0;
inline constexpr int32_t kTurn90 = 1;
inline constexpr int32_t kTurn180 = 2;

struct Session;

// The program's allocator as the kit calls it for every block it keeps.
struct AllocationHooks {
  void* (*allocate)(uint32_t size) = nullptr;
  void (*release)(void* block) = nullptr;
};

}  // namespace imaging_kit
