#include "services/media/io/encoder_type.h"

namespace Velora::IO {

const char16_t* MimeTypeOf(EncoderType::Value encoder) {
  // Every enumerator returns inside the switch; only a value cast from outside the enumeration
  // reaches the empty string.
  switch (encoder) {
    case EncoderType::BMP: return u"image/bmp";
    case EncoderType::JPEG: return u"image/jpeg";
    case EncoderType::GIF: return u"image/gif";
    case EncoderType::TIFF: return u"image/tiff";
    case EncoderType::PNG: return u"image/png";
  }
  return u"";
}

}  // namespace Velora::IO
