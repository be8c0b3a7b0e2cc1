#include "services/media/io/texture_load.h"

#include "foundation/io/image_file.h"
#include "foundation/lua/fixed_point.h"
#include "platform/ce/files/paths.h"

namespace Velora::IO {
namespace {

constexpr int32_t kOne = 65536;

bool IsLarge(imaging::Size size, LargeFrom rule) {
  const int32_t limit = zentrix::ImageFile::kEngineImageBox;
  if (rule == LargeFrom::Side512) return size.width >= limit || size.height >= limit;
  return size.width > limit || size.height > limit;
}

// The part of the canvas the picture covers, as the engine's 16.16 value of
// a single-precision quotient.
int32_t Fraction(int32_t part, int32_t whole) {
  return FloatToFixed(static_cast<float>(part) / static_cast<float>(whole));
}

}  // namespace

bool IsUsablePath(const Velora::string& path) { return path.length() > 0 && ce::MapPath(path.view()).has_value(); }

int LoadTexture(const TextureRequest& request, LargeFrom rule, TextureLoad& out,
                const std::function<bool()>& cancelled) {
  if (cancelled && cancelled()) return 0;
  zentrix::ImageFile file;
  // The size comes from the header alone; a file that does not open is not large.
  const bool large = SUCCEEDED(file.Open(request.path)) && IsLarge(file.GetSize(), rule);
  const bool loaded = request.useImagingFactory || large ? SUCCEEDED(file.DecodeToImage(out.image))
                                                         : out.image.LoadFile(request.path.view());
  file.Close();
  if (!loaded) return 0;
  out.coords = {0, 0, kOne, kOne};
  bool rescale = request.rescale;
  if (!rescale && !request.resize) return 1;
  if (cancelled && cancelled()) return 0;
  if (request.resize) {
    const int32_t w0 = out.image.GetWidth();
    const int32_t h0 = out.image.GetHeight();
    if (out.image.ResizeForTexture()) {
      out.coords.right = Fraction(w0, out.image.GetWidth());
      out.coords.bottom = Fraction(h0, out.image.GetHeight());
    } else {
      rescale = true;  // a canvas too large: the picture is scaled instead
    }
  }
  if (rescale && !out.image.RescaleForTexture()) return 0;
  return 1;
}

}  // namespace Velora::IO
