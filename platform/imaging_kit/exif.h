// The two things the kit reads from a JPEG file's EXIF data, through libexif.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace imaging_kit {

// The Orientation tag (1 … 8); nothing when the file has no EXIF data or no
// valid tag, or libexif cannot be loaded.
std::optional<int32_t> ReadOrientation(const std::filesystem::path& hostPath);

// The embedded thumbnail's bytes; empty when there is none or libexif cannot
// be loaded.
std::vector<uint8_t> ReadEmbeddedThumbnail(const std::filesystem::path& hostPath);

}  // namespace imaging_kit
