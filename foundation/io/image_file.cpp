/*
 * Holds a picture file's raw bytes and its header size, decoding pixels only when asked. Open
 * reads the mapped host file; when that content holds no readable picture and the rights layer
 * marks the file protected, OpenDrm checks the display right silently, keeps the rights handle
 * open and reads the content through it. Both paths end in TakeContent, which keeps bytes only
 * when a size can be read from them. GetImage caches a whole decode in the mutable m_image, while
 * GetScaledImage reuses that cache or decodes straight toward the target size; the save and engine
 * methods build on GetScaledImage and FindEncoder.
 */
#include "foundation/io/image_file.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <string_view>
#include <vector>

#include "platform/ce/files/paths.h"
#include "platform/ce/last_error.h"
#include "platform/imaging/decoder.h"
#include "platform/imaging/host_file.h"
#include "platform/imaging/scale.h"

namespace zentrix {
namespace {

// The rights layer's flag for counting uses and asking without its dialog.
constexpr DWORD kDrmSilent = 1;

// Shared by every ImageFile on any thread, hence atomic.
std::atomic<HWND> g_rightsOwner{nullptr};

// Only the JPEG encoder takes a quality; the others refuse the parameter.
imaging::EncoderParameters ParametersFor(const Velora::string& mimeType, int32_t quality) {
  imaging::EncoderParameters parameters;
  // Any other MIME type gets default parameters, so the quality argument is dropped.
  if (mimeType.view() == u"image/jpeg") parameters.quality = quality;
  return parameters;
}

}  // namespace

ImageFile::~ImageFile() { Close(); }

void ImageFile::SetRightsOwnerWindow(HWND window) { g_rightsOwner.store(window); }

HWND ImageFile::RightsOwnerWindow() { return g_rightsOwner.load(); }

HRESULT ImageFile::TakeContent(std::vector<uint8_t> content) {
  imaging::Size size;
  // When no size can be read, the content is discarded and the members keep their values.
  if (FAILED(imaging::ReadImageSize(content, size))) return E_FAIL;
  m_content = std::move(content);
  m_size = size;
  return S_OK;
}

HRESULT ImageFile::Open(const Velora::string& path) {
  // Cleared first so that a failed open leaves no earlier picture.
  m_image.reset();
  m_content.clear();
  m_size = {};
  const auto hostPath = ce::MapPath(path.view());
  if (!hostPath) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
  std::vector<uint8_t> content;
  HRESULT hr = imaging::ReadHostFile(*hostPath, content);
  if (SUCCEEDED(hr)) hr = TakeContent(std::move(content));
  if (SUCCEEDED(hr)) return hr;
  BOOL isDrm = FALSE;
  // When the rights query itself fails, the first error is what the caller gets.
  if (SUCCEEDED(FileDrmIsDRM(path.c_str(), &isDrm)) && isDrm) return OpenDrm(path);
  return hr;
}

HRESULT ImageFile::OpenDrm(const Velora::string& path) {
  // Checked before CloseDrm, so a refused right leaves any open protected file in place.
  HRESULT hr = FileDrmVerifyRights(RightsOwnerWindow(), path.c_str(), FDRRF_DISPLAY, kDrmSilent);
  if (FAILED(hr)) return hr;
  CloseDrm();
  m_drmFile = FileDrmCreateFile(path.c_str());
  if (m_drmFile == nullptr) return HRESULT_FROM_WIN32(static_cast<LONG>(GetLastError()));
  const DWORD size = FileDrmGetFileSize(m_drmFile);
  std::vector<uint8_t> content;
  try {
    // The allocation failure becomes E_OUTOFMEMORY because nothing here throws.
    content.resize(size);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  DWORD read = 0;
  // A short read leaves no picture to show: a failure, not a success without an image.
  if (!FileDrmReadFile(m_drmFile, content.data(), size, &read) || read != size) return E_FAIL;
  return TakeContent(std::move(content));
}

void ImageFile::CloseDrm() {
  if (m_drmFile == nullptr) return;
  // Committing is what counts one display use; it happens whether or not the content ever decoded.
  FileDrmCommitRights(m_drmFile, FDRRF_DISPLAY, kDrmSilent);
  FileDrmCloseFile(m_drmFile);
  m_drmFile = nullptr;
}

void ImageFile::Close() {
  CloseDrm();
  m_image.reset();
  m_content.clear();
  m_size = {};
}

const imaging::Bitmap* ImageFile::GetImage() const {
  // A failed decode leaves m_image empty, so the next call tries again.
  if (m_content.empty()) return nullptr;
  if (!m_image) {
    imaging::Bitmap decoded;
    if (FAILED(imaging::DecodeImage(m_content, decoded))) return nullptr;
    m_image = std::move(decoded);
  }
  return &*m_image;
}

imaging::Size ImageFile::ScaledSize(imaging::Size picture, imaging::Size box, bool keepAspect, bool force) {
  if (keepAspect) {
    // Ratios of box to picture: 1024x768 in a 512x512 box gives sx 0.5 and sy about 0.667, so it
    // is fitted; 300x200 gives both above 1 and keeps 300x200 unless force is set.
    const float sx = static_cast<float>(box.width) / static_cast<float>(picture.width);
    const float sy = static_cast<float>(box.height) / static_cast<float>(picture.height);
    if (sx < 1.0f || sy < 1.0f || force) return imaging::FitInside(picture, box);
    return picture;
  }
  if (force) return box;
  // Each side is clamped alone: 1024x768 in a 512x1000 box gives 512x768, which need not keep the
  // aspect.
  return {std::min(box.width, picture.width), std::min(box.height, picture.height)};
}

HRESULT ImageFile::GetScaledImage(int32_t width, int32_t height, bool keepAspect, bool force,
                                  imaging::Bitmap& out) const {
  if (m_content.empty()) return E_FAIL;
  const imaging::Size size = ScaledSize(m_size, {width, height}, keepAspect, force);
  // Rejected before any decode, so a zero or negative side never reaches the decoder.
  if (size.width < 1 || size.height < 1) return E_INVALIDARG;
  // A cached whole decode is only resampled, never decoded again.
  if (m_image) return imaging::ScaleBilinear(*m_image, size, out);
  imaging::Bitmap decoded;
  const HRESULT hr = imaging::DecodeImageCovering(m_content, size, decoded);
  if (FAILED(hr)) return hr;
  // The decoder's result is handed over as is when it already has the size, and resampled
  // otherwise.
  if (decoded.GetSize() == size) {
    out = std::move(decoded);
    return S_OK;
  }
  return imaging::ScaleBilinear(decoded, size, out);
}

HRESULT ImageFile::DecodeToImage(nuvex::Image& image) const {
  imaging::Bitmap scaled;
  // keepAspect without force: a picture within 512 on both sides keeps its own size.
  const HRESULT hr = GetScaledImage(kEngineImageBox, kEngineImageBox, true, false, scaled);
  if (FAILED(hr)) return hr;
  const imaging::BitmapData bits = scaled.LockBits();
  // The bitmap's stride is passed, so each row is read from where the bitmap lays it.
  if (!image.LoadMemory(bits.scan0, bits.width, bits.height, 32, bits.stride)) return E_FAIL;
  // The engine keeps its images bottom row first.
  image.FlipVertical();
  return S_OK;
}

HRESULT ImageFile::SaveScaledCopy(const Velora::string& path, const Velora::string& mimeType, int32_t width,
                                  int32_t height, bool keepAspect, bool force, int32_t quality) const {
  imaging::Bitmap scaled;
  const HRESULT hr = GetScaledImage(width, height, keepAspect, force, scaled);
  if (FAILED(hr)) return hr;
  return SaveToFile(path, mimeType, &scaled, quality);
}

HRESULT ImageFile::SaveToFile(const Velora::string& path, const Velora::string& mimeType, const imaging::Bitmap* image,
                              int32_t quality) {
  if (image == nullptr) return E_FAIL;
  imaging::Codec codec{};
  const HRESULT hr = FindEncoder(mimeType, codec);
  if (FAILED(hr)) return hr;
  return imaging::EncodeToFile(*image, codec, ParametersFor(mimeType, quality), path.view());
}

HRESULT ImageFile::SaveThumbnail(imaging::OutputStream* stream, const Velora::string& mimeType,
                                 const imaging::Bitmap* image) {
  if (stream == nullptr || image == nullptr) return E_FAIL;
  imaging::Codec codec{};
  HRESULT hr = FindEncoder(mimeType, codec);
  if (FAILED(hr)) return hr;
  hr = imaging::EncodeToStream(*image, codec, ParametersFor(mimeType, kThumbnailQuality), *stream);
  if (FAILED(hr)) return hr;
  // Committed only after a successful encode, so a failed thumbnail leaves the stream uncommitted.
  return stream->Commit(0);
}

HRESULT ImageFile::FindEncoder(const Velora::string& mimeType, imaging::Codec& codec) {
  for (const imaging::EncoderInfo& encoder : imaging::InstalledEncoders()) {
    // Compared exactly, case included; the first match in the installed list wins.
    if (encoder.mimeType == mimeType.view()) {
      codec = encoder.codec;
      return S_OK;
    }
  }
  return E_FAIL;
}

}  // namespace zentrix
