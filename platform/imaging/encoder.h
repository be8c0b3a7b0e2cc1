// The installed encoders, chosen by MIME type, and encoding a bitmap with one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/imaging/bitmap.h"
#include "platform/imaging/output_stream.h"

namespace imaging {

enum class Codec { Jpeg, Png, Bmp };

struct EncoderInfo {
  Codec codec;
  std::u16string_view mimeType;
};

// In the platform's order: "image/jpeg", "image/png", "image/bmp". There is
// no GIF or TIFF encoder.
std::span<const EncoderInfo> InstalledEncoders();

struct EncoderParameters {
  // 0 to 100. Only the JPEG encoder knows this parameter; without it JPEG
  // uses libjpeg's 75.
  std::optional<int32_t> quality;
};

// E_FAIL for an empty bitmap; E_INVALIDARG for a parameter the encoder does
// not take (any quality for PNG) or a quality outside 0 to 100.
HRESULT Encode(const Bitmap& bitmap, Codec codec, const EncoderParameters& parameters, std::vector<uint8_t>& out);

// Encodes completely before touching the file at the CE path, then replaces
// it (ReplaceHostFile): a failed encode or write leaves an existing file as
// it was. HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) when the path leaves the
// device or its folder is missing.
HRESULT EncodeToFile(const Bitmap& bitmap, Codec codec, const EncoderParameters& parameters,
                     std::u16string_view cePath);

// Writes the encoded picture in one piece; committing is the caller's.
HRESULT EncodeToStream(const Bitmap& bitmap, Codec codec, const EncoderParameters& parameters, OutputStream& stream);

}  // namespace imaging
