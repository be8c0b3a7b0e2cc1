#include "platform/imaging/jpeg_codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "platform/imaging/jpeg_functions.h"

namespace imaging {
namespace {

// libjpeg reports errors by calling error_exit, which must not return. It
// jumps back to the guarded call below; the C++ objects live in the callers,
// outside the frames that the jump leaves.
struct ErrorManager {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void ExitOnError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }

// Corrupt-data warnings would otherwise go to stderr; the result tells callers enough.
void DropMessage(j_common_ptr) {}

void InstallErrors(const JpegFunctions* jpeg, ErrorManager& errors) {
  jpeg->stdError(&errors.manager);
  errors.manager.error_exit = ExitOnError;
  errors.manager.output_message = DropMessage;
}

// The eighths libjpeg-turbo's DCT scaling can shrink to, largest first.
constexpr unsigned kEighths = 8;

// The smallest scale in eighths whose output still covers the box on both
// sides, so that the final resampling only ever shrinks.
unsigned ScaleCovering(JDIMENSION width, JDIMENSION height, Size box) {
  unsigned eighths = kEighths;
  while (eighths > 1) {
    const unsigned smaller = eighths - 1;
    // libjpeg rounds the scaled sides up.
    const uint64_t w = (uint64_t{width} * smaller + kEighths - 1) / kEighths;
    const uint64_t h = (uint64_t{height} * smaller + kEighths - 1) / kEighths;
    if (w < static_cast<uint64_t>(box.width) || h < static_cast<uint64_t>(box.height)) break;
    eighths = smaller;
  }
  return eighths;
}

HRESULT GuardedSize(const JpegFunctions* jpeg, jpeg_decompress_struct* info, ErrorManager* errors,
                    std::span<const uint8_t>* data, Size* size) {
  if (setjmp(errors->jump) != 0) return E_FAIL;
  jpeg->memSrc(info, data->data(), static_cast<unsigned long>(data->size()));
  jpeg->readHeader(info, TRUE);
  *size = {static_cast<int32_t>(info->image_width), static_cast<int32_t>(info->image_height)};
  return S_OK;
}

// `cover` is the size the output must at least have; {0, 0} decodes at full size.
HRESULT GuardedDecode(const JpegFunctions* jpeg, jpeg_decompress_struct* info, ErrorManager* errors,
                      std::span<const uint8_t>* data, Size cover, Bitmap* decoded) {
  if (setjmp(errors->jump) != 0) return E_FAIL;
  jpeg->memSrc(info, data->data(), static_cast<unsigned long>(data->size()));
  jpeg->readHeader(info, TRUE);
  info->out_color_space = JCS_EXT_BGRA;
  if (int64_t{info->image_width} * info->image_height > Bitmap::kMaxPixels) return E_OUTOFMEMORY;
  if (cover.width > 0 && cover.height > 0) {
    info->scale_num = ScaleCovering(info->image_width, info->image_height, cover);
    info->scale_denom = kEighths;
  }
  jpeg->startDecompress(info);
  const HRESULT created =
      decoded->Create(static_cast<int32_t>(info->output_width), static_cast<int32_t>(info->output_height));
  if (FAILED(created)) return created;
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = decoded->Row(static_cast<int32_t>(info->output_scanline));
    jpeg->readScanlines(info, &row, 1);
  }
  jpeg->finishDecompress(info);
  return S_OK;
}

HRESULT GuardedEncode(const JpegFunctions* jpeg, jpeg_compress_struct* info, ErrorManager* errors, const Bitmap* bitmap,
                      int32_t quality, unsigned char** buffer, unsigned long* size) {
  if (setjmp(errors->jump) != 0) return E_FAIL;
  jpeg->memDest(info, buffer, size);
  info->image_width = static_cast<JDIMENSION>(bitmap->Width());
  info->image_height = static_cast<JDIMENSION>(bitmap->Height());
  info->input_components = Bitmap::kBytesPerPixel;
  info->in_color_space = JCS_EXT_BGRA;
  jpeg->setDefaults(info);
  jpeg->setQuality(info, quality, TRUE);
  jpeg->startCompress(info, TRUE);
  while (info->next_scanline < info->image_height) {
    // libjpeg's row type is not const, but compression only reads it.
    JSAMPROW row = const_cast<JSAMPROW>(bitmap->Row(static_cast<int32_t>(info->next_scanline)));
    jpeg->writeScanlines(info, &row, 1);
  }
  jpeg->finishCompress(info);
  return S_OK;
}

}  // namespace

HRESULT ReadJpegSize(std::span<const uint8_t> data, Size& size) {
  if (data.empty()) return E_FAIL;
  const JpegFunctions* jpeg = ProcessJpeg();
  if (jpeg == nullptr) return E_FAIL;
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  InstallErrors(jpeg, errors);
  info.err = &errors.manager;
  jpeg->createDecompress(&info, JPEG_LIB_VERSION, sizeof(info));
  Size read;
  const HRESULT hr = GuardedSize(jpeg, &info, &errors, &data, &read);
  jpeg->destroyDecompress(&info);
  if (SUCCEEDED(hr)) size = read;
  return hr;
}

HRESULT DecodeJpeg(std::span<const uint8_t> data, Bitmap& out) { return DecodeJpegCovering(data, {}, out); }

HRESULT DecodeJpegCovering(std::span<const uint8_t> data, Size cover, Bitmap& out) {
  if (data.empty()) return E_FAIL;
  const JpegFunctions* jpeg = ProcessJpeg();
  if (jpeg == nullptr) return E_FAIL;
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  InstallErrors(jpeg, errors);
  info.err = &errors.manager;
  jpeg->createDecompress(&info, JPEG_LIB_VERSION, sizeof(info));
  Bitmap decoded;
  const HRESULT hr = GuardedDecode(jpeg, &info, &errors, &data, cover, &decoded);
  jpeg->destroyDecompress(&info);
  if (SUCCEEDED(hr)) out = std::move(decoded);
  return hr;
}

HRESULT EncodeJpeg(const Bitmap& bitmap, int32_t quality, std::vector<uint8_t>& out) {
  if (bitmap.IsEmpty()) return E_FAIL;
  if (quality < 0 || quality > 100) return E_INVALIDARG;
  const JpegFunctions* jpeg = ProcessJpeg();
  if (jpeg == nullptr) return E_FAIL;
  jpeg_compress_struct info{};
  ErrorManager errors{};
  InstallErrors(jpeg, errors);
  info.err = &errors.manager;
  jpeg->createCompress(&info, JPEG_LIB_VERSION, sizeof(info));
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  HRESULT hr = GuardedEncode(jpeg, &info, &errors, &bitmap, quality, &buffer, &size);
  jpeg->destroyCompress(&info);
  if (SUCCEEDED(hr)) {
    try {
      out.assign(buffer, buffer + size);
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
    }
  }
  // The memory destination's buffer belongs to the caller, also after a failure.
  std::free(buffer);
  return hr;
}

}  // namespace imaging
