/*
 * Lists the fixed set of installed encoders and sends a bitmap to the JPEG, PNG or BMP writer by
 * Codec. Encode always builds the whole file in memory; EncodeToFile and EncodeToStream only add
 * where the bytes go, after an encode that succeeded.
 */
#include "platform/imaging/encoder.h"

#include <array>

#include "platform/ce/files/paths.h"
#include "platform/imaging/bmp_codec.h"
#include "platform/imaging/host_file.h"
#include "platform/imaging/jpeg_codec.h"
#include "platform/imaging/png_codec.h"

namespace imaging {
namespace {

constexpr int32_t kDefaultJpegQuality = 75;

// The order InstalledEncoders reports.
constexpr std::array<EncoderInfo, 3> kEncoders = {{
    {Codec::Jpeg, u"image/jpeg"},
    {Codec::Png, u"image/png"},
    {Codec::Bmp, u"image/bmp"},
}};

}  // namespace

std::span<const EncoderInfo> InstalledEncoders() { return kEncoders; }

HRESULT Encode(const Bitmap& bitmap, Codec codec, const EncoderParameters& parameters, std::vector<uint8_t>& out) {
  switch (codec) {
    // Without a quality JPEG gets 75; the range is not checked here.
    case Codec::Jpeg: return EncodeJpeg(bitmap, parameters.quality.value_or(kDefaultJpegQuality), out);
    case Codec::Png:
      // Any quality at all is refused for PNG and BMP, even one in range.
      if (parameters.quality) return E_INVALIDARG;
      return EncodePng(bitmap, out);
    case Codec::Bmp:
      if (parameters.quality) return E_INVALIDARG;
      return EncodeBmp(bitmap, out);
  }
  // Reached only for a value outside the enumerators.
  return E_INVALIDARG;
}

HRESULT EncodeToFile(const Bitmap& bitmap, Codec codec, const EncoderParameters& parameters,
                     std::u16string_view cePath) {
  // Mapping first means an unmappable path costs no encoding work.
  const auto hostPath = ce::MapPath(cePath);
  if (!hostPath) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
  std::vector<uint8_t> encoded;
  const HRESULT hr = Encode(bitmap, codec, parameters, encoded);
  if (FAILED(hr)) return hr;
  return ReplaceHostFile(*hostPath, encoded);
}

HRESULT EncodeToStream(const Bitmap& bitmap, Codec codec, const EncoderParameters& parameters, OutputStream& stream) {
  std::vector<uint8_t> encoded;
  const HRESULT hr = Encode(bitmap, codec, parameters, encoded);
  if (FAILED(hr)) return hr;
  return stream.Write(encoded);
}

}  // namespace imaging
