// Puts EXIF data into a JPEG file's bytes, for the device tool that makes
// pictures as a camera would.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/ce/errors.h"

namespace imaging_kit {

struct ExifContent {
  std::optional<int32_t> orientation;
  // A small JPEG kept as the embedded thumbnail; none when empty.
  std::vector<uint8_t> thumbnail;
};

// The JPEG with an APP1 "Exif" segment right after its start marker.
// E_INVALIDARG for bytes that are not a JPEG or a thumbnail too large for
// one segment; E_FAIL when libexif cannot be loaded.
HRESULT InsertExif(std::span<const uint8_t> jpeg, const ExifContent& content, std::vector<uint8_t>& out);

}  // namespace imaging_kit
