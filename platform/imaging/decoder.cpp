/*
 * Tells picture formats apart by their leading bytes and routes size queries, MIME lookups and
 * decoding to the matching codec. FormatOf is the one place formats are detected; every public
 * function switches on its answer, so a new format needs a prefix, a Format value and a case in
 * each switch. PNG and GIF sizes are read here from fixed header offsets. File decoding reads the
 * whole file into memory and hands the bytes to DecodeImage.
 */
#include "platform/imaging/decoder.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/ce/files/paths.h"
#include "platform/imaging/bmp_codec.h"
#include "platform/imaging/gif_codec.h"
#include "platform/imaging/host_file.h"
#include "platform/imaging/jpeg_codec.h"
#include "platform/imaging/png_codec.h"

namespace imaging {
namespace {

// The prefixes begin with different bytes, so FormatOf's order never changes its answer.
constexpr std::array<uint8_t, 3> kJpegStart = {0xFF, 0xD8, 0xFF};
constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::array<uint8_t, 6> kGif87 = {'G', 'I', 'F', '8', '7', 'a'};
constexpr std::array<uint8_t, 6> kGif89 = {'G', 'I', 'F', '8', '9', 'a'};
constexpr std::array<uint8_t, 2> kBmpStart = {'B', 'M'};

template <size_t N>
bool StartsWith(std::span<const uint8_t> data, const std::array<uint8_t, N>& prefix) {
  // Data shorter than the prefix never matches.
  return data.size() >= N && std::equal(prefix.begin(), prefix.end(), data.begin());
}

enum class Format { None, Jpeg, Png, Gif, Bmp };

Format FormatOf(std::span<const uint8_t> data) {
  if (StartsWith(data, kJpegStart)) return Format::Jpeg;
  if (StartsWith(data, kPngSignature)) return Format::Png;
  if (StartsWith(data, kGif87) || StartsWith(data, kGif89)) return Format::Gif;
  if (StartsWith(data, kBmpStart)) return Format::Bmp;
  return Format::None;
}

// PNG stores its fields most significant byte first.
uint32_t BigEndian32(std::span<const uint8_t> data, size_t at) {
  return static_cast<uint32_t>(data[at]) << 24 | static_cast<uint32_t>(data[at + 1]) << 16 |
         static_cast<uint32_t>(data[at + 2]) << 8 | data[at + 3];
}

// The first chunk of a PNG is IHDR: its width and height open its data.
HRESULT ReadPngSize(std::span<const uint8_t> data, Size& size) {
  constexpr std::array<uint8_t, 4> kHeaderChunk = {'I', 'H', 'D', 'R'};
  // An 8-byte signature, a 4-byte chunk length, then the chunk type at byte 12 and width and
  // height at 16 and 20, so 24 bytes are needed.
  if (data.size() < 24 || !std::equal(kHeaderChunk.begin(), kHeaderChunk.end(), data.begin() + 12)) return E_FAIL;
  const uint32_t width = BigEndian32(data, 16);
  const uint32_t height = BigEndian32(data, 20);
  // Sizes above INT32_MAX are refused because Size holds int32_t values.
  if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX) return E_FAIL;
  size = {static_cast<int32_t>(width), static_cast<int32_t>(height)};
  return S_OK;
}

// The logical screen, which the first frame is drawn onto.
HRESULT ReadGifSize(std::span<const uint8_t> data, Size& size) {
  // A 6-byte signature, then little-endian 16-bit width and height at bytes 6 and 8; at most
  // 65535, they always fit.
  if (data.size() < 10) return E_FAIL;
  const int32_t width = data[6] | data[7] << 8;
  const int32_t height = data[8] | data[9] << 8;
  if (width < 1 || height < 1) return E_FAIL;
  size = {width, height};
  return S_OK;
}

}  // namespace

// The views point at string literals, which live as long as the program.
std::u16string_view ImageMimeType(std::span<const uint8_t> data) {
  switch (FormatOf(data)) {
    case Format::Jpeg: return u"image/jpeg";
    case Format::Png: return u"image/png";
    case Format::Gif: return u"image/gif";
    case Format::Bmp: return u"image/bmp";
    case Format::None: break;
  }
  return {};
}

HRESULT ReadImageSize(std::span<const uint8_t> data, Size& size) {
  switch (FormatOf(data)) {
    case Format::Jpeg: return ReadJpegSize(data, size);
    case Format::Png: return ReadPngSize(data, size);
    case Format::Gif: return ReadGifSize(data, size);
    case Format::Bmp: return ReadBmpSize(data, size);
    case Format::None: break;
  }
  return E_FAIL;
}

// An empty Size stands for no cover, which only the JPEG decoder sees.
HRESULT DecodeImage(std::span<const uint8_t> data, Bitmap& out) { return DecodeImageCovering(data, {}, out); }

HRESULT DecodeImageCovering(std::span<const uint8_t> data, Size cover, Bitmap& out) {
  switch (FormatOf(data)) {
    case Format::Jpeg: return DecodeJpegCovering(data, cover, out);
    case Format::Png: return DecodePng(data, out);
    case Format::Gif: return DecodeGif(data, out);
    case Format::Bmp: return DecodeBmp(data, out);
    case Format::None: break;
  }
  return E_FAIL;
}

HRESULT DecodeImageFile(std::u16string_view cePath, Bitmap& out) {
  // A path that cannot be mapped fails before any read.
  const auto hostPath = ce::MapPath(cePath);
  if (!hostPath) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
  return DecodeHostImageFile(*hostPath, out);
}

HRESULT DecodeHostImageFile(const std::filesystem::path& hostPath, Bitmap& out) {
  std::vector<uint8_t> content;
  const HRESULT hr = ReadHostFile(hostPath, content);
  if (FAILED(hr)) return hr;
  return DecodeImage(content, out);
}

}  // namespace imaging
