// A picture file opened through the platform's imaging, also when the rights
// layer protects it, and what the services do with it: a copy scaled into a
// box, a decode into an engine image for a texture, a scaled copy saved as a
// file or into a stream. Every operation answers an HRESULT and throws
// nothing. Usable on any thread; one object on one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/strings/bstring.h"
#include "platform/ce/types.h"
#include "platform/drm/file_drm.h"
#include "platform/imaging/bitmap.h"
#include "platform/imaging/encoder.h"
#include "platform/imaging/output_stream.h"
#include "platform/nuvex/image.h"

namespace zentrix {

class ImageFile {
 public:
  // The longest side an engine image gets from DecodeToImage.
  static constexpr int32_t kEngineImageBox = 512;
  // The quality of thumbnails written into streams.
  static constexpr int32_t kThumbnailQuality = 50;

  ImageFile() = default;
  ~ImageFile();
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  // The window that owns the rights layer's questions (the application's
  // main window); null until the application sets it.
  static void SetRightsOwnerWindow(HWND window);
  static HWND RightsOwnerWindow();

  // Reads the file at the CE path and the picture's size from its header;
  // the pixels are decoded when first needed, at the size they are needed
  // in. When the file holds no picture and is protected, asks for the
  // display right, opens the file through the rights layer (kept open until
  // Close) and reads its content the same way: a refused right is the answer
  // and leaves no picture. E_FAIL for content of no known picture format.
  HRESULT Open(const Velora::string& path);
  // Counts one display use against a protected file and closes it; drops
  // the image. Callers run it on every exit path; the destructor does too.
  void Close();

  // The opened picture's size from its header, read before any decode;
  // {0, 0} when none is open.
  imaging::Size GetSize() const { return m_size; }
  // The opened picture decoded whole (on the first call); null when none is
  // open or its pixels do not decode.
  const imaging::Bitmap* GetImage() const;

  // The opened picture resampled to ScaledSize. A picture not decoded yet is
  // decoded only as large as that size needs (a JPEG shrinks while
  // decoding). E_FAIL without a picture or when its pixels do not decode.
  HRESULT GetScaledImage(int32_t width, int32_t height, bool keepAspect, bool force, imaging::Bitmap& out) const;
  // Fits the picture inside kEngineImageBox without enlarging it and loads it
  // into the engine image bottom row first. E_FAIL when the engine refuses it.
  HRESULT DecodeToImage(nuvex::Image& image) const;
  // GetScaledImage, then SaveToFile.
  HRESULT SaveScaledCopy(const Velora::string& path, const Velora::string& mimeType, int32_t width, int32_t height,
                         bool keepAspect, bool force, int32_t quality) const;

  // Encodes with the encoder of the MIME type into the file at the CE path,
  // replacing an existing file only once the new picture is complete. The
  // quality goes to the encoder for "image/jpeg" only. E_FAIL for a null image
  // or a MIME type no encoder has.
  static HRESULT SaveToFile(const Velora::string& path, const Velora::string& mimeType, const imaging::Bitmap* image,
                            int32_t quality);
  // Encodes into the stream (JPEG at kThumbnailQuality) and commits it.
  // E_FAIL without a stream or an image.
  static HRESULT SaveThumbnail(imaging::OutputStream* stream, const Velora::string& mimeType,
                               const imaging::Bitmap* image);
  // The installed encoder whose MIME type equals the text exactly; E_FAIL for none.
  static HRESULT FindEncoder(const Velora::string& mimeType, imaging::Codec& codec);

  // The size a picture is scaled to for a box. keepAspect: the picture is
  // fitted inside the box (imaging::FitInside) when it is larger on a side or
  // force is set, and keeps its own size otherwise (never enlarged). Without
  // keepAspect: exactly the box with force, else each side of the box
  // clamped to the picture's.
  static imaging::Size ScaledSize(imaging::Size picture, imaging::Size box, bool keepAspect, bool force);

 private:
  HRESULT OpenDrm(const Velora::string& path);
  void CloseDrm();

  // Keeps the content when it holds a picture; E_FAIL otherwise.
  HRESULT TakeContent(std::vector<uint8_t> content);

  std::vector<uint8_t> m_content;  // the file's bytes while open
  imaging::Size m_size;
  mutable std::optional<imaging::Bitmap> m_image;  // decoded whole on demand
  HDRMFILE m_drmFile = nullptr;
};

}  // namespace zentrix
