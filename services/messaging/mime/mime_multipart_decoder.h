// The body of a multipart part: it finds the delimiter lines ("--" and the
// boundary) and gives the bytes between them to a part parser of their own.
// The delimiter is matched anywhere, not only at a line start; the line end
// before it stays with the part it ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "services/messaging/mime/mime_byte_handler.h"
#include "services/messaging/mime/mime_handler.h"
#include "services/messaging/mime/mime_part_parser.h"

namespace Velora::database {

class MimeMultipartDecoder final : public MimeByteHandler {
 public:
  MimeMultipartDecoder(IMimeHandler* handler, MimeHeader* header, std::string delimiter);

  int OnChar(uint8_t byte) override;
  // Bytes of a part that cannot start a delimiter go to the part as one run.
  void OnBytes(const uint8_t* bytes, size_t count) override;
  void OnEnd() override;

 private:
  enum class State { Preamble, AfterDelimiter, AfterDelimiterCR, Closed, NewPart, Body };

  int StartPart(uint8_t byte);
  int OnBodyByte(uint8_t byte);
  void PassPending();
  void EndPart();

  IMimeHandler* m_handler;
  MimeHeader* m_header;
  State m_state = State::Preamble;
  // The sub-part's header outlives its parser, which points at it: members
  // are destroyed in reverse order.
  std::unique_ptr<MimeHeader> m_partHeader;
  std::unique_ptr<MimePartParser> m_part;
  std::string m_delimiter;
  std::string m_pending;  // a partial delimiter match, at most the delimiter's length
  size_t m_matched = 0;
};

}  // namespace Velora::database
