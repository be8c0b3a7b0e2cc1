// The parser of one MIME part: its header block first, then its body through
// the decoder the header asks for. The top-level part's parser is the MIME
// parser a caller feeds; a multipart decoder makes one for each sub-part.
#pragma once

#include <cstdint>
#include <memory>

#include "services/messaging/mime/mime_byte_handler.h"
#include "services/messaging/mime/mime_handler.h"

namespace Velora::database {

// Multiparts nested deeper than this are outside input we split: such a part
// is read as one plain leaf, so that the parsers' chain, and the stack that
// feeds a byte down it, stay bounded whatever the message.
constexpr int kMaxMimeNesting = 32;

class MimePartParser final : public MimeByteHandler {
 public:
  // The header is the caller's and must outlive the parser.
  MimePartParser(IMimeHandler* handler, MimeHeader* header);

  // Answers kMimeByteRefused for a byte the part dropped, else kMimeByteTaken.
  int OnChar(uint8_t byte) override;
  void OnBytes(const uint8_t* bytes, size_t count) override;
  // A part whose body never started reaches none of the handler's operations.
  void OnEnd() override;

 private:
  enum class State { Header, HeaderComplete, Body };

  std::unique_ptr<MimeByteHandler> MakeBodyDecoder();

  IMimeHandler* m_handler;
  MimeHeader* m_header;
  State m_state = State::Header;
  std::unique_ptr<MimeByteHandler> m_current;
};

}  // namespace Velora::database
