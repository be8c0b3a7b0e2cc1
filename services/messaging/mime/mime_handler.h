// What the MIME parser tells its caller: each header block, and the decoded
// bytes of each leaf part between its header and its end.
#pragma once

#include <cstdint>

#include "services/messaging/mime/mime_header.h"

namespace Velora::database {

class IMimeHandler {
 public:
  // The first byte of a part's body has arrived, so its header block is
  // complete; for every part, multipart containers included.
  virtual void OnHeader(MimeHeader& header) = 0;
  // A leaf part's body decoder was made, just before its first byte.
  virtual void OnPartHeader(MimeHeader& header) = 0;
  virtual void OnPartData(MimeHeader& header, const uint8_t* bytes, uint32_t count) = 0;
  virtual void OnPartEnd(MimeHeader& header) = 0;
  virtual ~IMimeHandler() = default;
};

}  // namespace Velora::database
