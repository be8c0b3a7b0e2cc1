// The formats a scaled copy may be written in, each chosen by the MIME type
// of an installed encoder.
#pragma once

#include <cstdint>

namespace Velora::IO {

struct EncoderType {
  enum Value : int32_t {
    BMP = 0,
    JPEG = 1,
    GIF = 2,
    TIFF = 3,
    PNG = 4,
  };
};

// The MIME type of the format; empty for a value outside the table, which
// no encoder has.
const char16_t* MimeTypeOf(EncoderType::Value encoder);

}  // namespace Velora::IO
