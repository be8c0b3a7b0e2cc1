// Reads a message's MIME source for what it shows: the first text part
// (plain or HTML, whichever comes first) as plain text, and the top-level
// "to" header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/strings/bstring.h"
#include "platform/ce/types.h"
#include "services/messaging/mime/mime_handler.h"
#include "services/messaging/mime/mime_part_parser.h"

namespace Velora::database {

class MimeBodyExtractor final : public IMimeHandler {
 public:
  // Either output may be null. Text that is not valid in its charset shows
  // U+FFFD where it fails.
  MimeBodyExtractor(Velora::string* receiverOut, Velora::string* bodyOut);

  // Reads the whole source; always 1. The outputs are written as the parts
  // they come from end.
  int Feed(const uint8_t* bytes, uint32_t count);

  void OnHeader(MimeHeader& header) override;
  void OnPartHeader(MimeHeader& header) override;
  void OnPartData(MimeHeader& header, const uint8_t* bytes, uint32_t count) override;
  void OnPartEnd(MimeHeader& header) override;

 private:
  enum class Kind { None, Plain, Html };

  void Choose(Kind kind, MimeHeader& header);

  std::unique_ptr<MimeHeader> m_header;
  std::unique_ptr<MimePartParser> m_part;  // points at m_header: destroyed first
  Velora::string* m_receiverOut;
  Velora::string* m_bodyOut;
  Kind m_kind = Kind::None;
  bool m_textFound = false;
  UINT m_codePage = 0;
  std::string m_charset;
  std::string m_buffer;
};

}  // namespace Velora::database
