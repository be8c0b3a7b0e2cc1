#include "platform/imaging/decoder.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/ce/files/paths.h"
#include "platform/imaging/host_file.h"
#include "platform/imaging/jpeg_codec.h"
#include "platform/imaging/png_codec.h"

namespace imaging {
namespace {

constexpr std::array<uint8_t, 3> kJpegStart = {0xFF, 0xD8, 0xFF};
constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

template <size_t N>
bool StartsWith(std::span<const uint8_t> data, const std::array<uint8_t, N>& prefix) {
  return data.size() >= N && std::equal(prefix.begin(), prefix.end(), data.begin());
}

}  // namespace

HRESULT DecodeImage(std::span<const uint8_t> data, Bitmap& out) {
  if (StartsWith(data, kJpegStart)) return DecodeJpeg(data, out);
  if (StartsWith(data, kPngSignature)) return DecodePng(data, out);
  return E_FAIL;
}

HRESULT DecodeImageFile(std::u16string_view cePath, Bitmap& out) {
  const auto hostPath = ce::MapPath(cePath);
  if (!hostPath) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
  std::vector<uint8_t> content;
  const HRESULT hr = ReadHostFile(*hostPath, content);
  if (FAILED(hr)) return hr;
  return DecodeImage(content, out);
}

}  // namespace imaging
