/*
 * Drives one part through two stages. The header parser takes bytes until it reports the blank
 * line. The next byte then replaces it with the body decoder that MakeBodyDecoder picks, after
 * OnHeader. OnBytes goes byte by byte until the body starts and hands the rest to the decoder as
 * one run.
 */
#include "services/messaging/mime/mime_part_parser.h"

#include "platform/ce/velora_assert.h"
#include "services/messaging/mime/mime_header_parser.h"
#include "services/messaging/mime/mime_leaf_decoders.h"
#include "services/messaging/mime/mime_multipart_decoder.h"

namespace Velora::database {

MimePartParser::MimePartParser(IMimeHandler* handler, MimeHeader* header)
    : m_handler(handler), m_header(header), m_current(std::make_unique<MimeHeaderParser>(header)) {}

int MimePartParser::OnChar(uint8_t byte) {
  // No byte comes after the end of the input.
  VELORA_ASSERT(m_current != nullptr);
  // The decoder is made at the first body byte, not at the blank line. So a part whose input ends
  // right after its header reaches no handler operation.
  if (m_state == State::HeaderComplete) {
    m_current.reset();
    m_state = State::Body;
    m_handler->OnHeader(*m_header);
    m_current = MakeBodyDecoder();
  }
  const int answer = m_current->OnChar(byte);
  if (answer == kMimeHeaderComplete && m_state == State::Header) m_state = State::HeaderComplete;
  // kMimeHeaderComplete is answered as taken.
  return answer < 0 ? kMimeByteRefused : kMimeByteTaken;
}

void MimePartParser::OnBytes(const uint8_t* bytes, size_t count) {
  size_t at = 0;
  while (at < count && m_state != State::Body) OnChar(bytes[at++]);
  if (at < count) m_current->OnBytes(bytes + at, count - at);
}

void MimePartParser::OnEnd() {
  if (m_current == nullptr) return;
  m_current->OnEnd();
  m_current.reset();
}

// The names are compared exactly, as written: "Multipart" and "Base64" are
// not recognised.
std::unique_ptr<MimeByteHandler> MimePartParser::MakeBodyDecoder() {
  // operator[] inserts an empty field for a missing header. A part without an encoding is
  // therefore read plain, and one without a boundary gets the delimiter "--".
  const std::string encoding = m_header->headers["content-transfer-encoding"].value;
  // The top part has depth 0. A multipart with 32 enclosing multiparts is read plain. Only leaves
  // reach OnPartHeader, and over-deep multiparts count as leaves.
  if (m_header->type == "multipart" && m_header->Depth() < kMaxMimeNesting) {
    const std::string& boundary = m_header->headers["content-type"].params["boundary"];
    return std::make_unique<MimeMultipartDecoder>(m_handler, m_header, "--" + boundary);
  }
  std::unique_ptr<MimeByteHandler> decoder;
  if (m_header->type == "multipart") {
    decoder = std::make_unique<MimePlainDecoder>(m_handler, m_header);
  } else if (encoding == "base64") {
    decoder = std::make_unique<MimeBase64Decoder>(m_handler, m_header);
  } else if (encoding == "quoted-printable") {
    decoder = std::make_unique<MimeQuotedPrintableDecoder>(m_handler, m_header);
  } else {
    decoder = std::make_unique<MimePlainDecoder>(m_handler, m_header);
  }
  m_handler->OnPartHeader(*m_header);
  return decoder;
}

}  // namespace Velora::database
