/*
 * Splits a multipart body. In Preamble it looks for the first delimiter; after that, each
 * delimiter's line end opens a new MimePartParser for the bytes that follow, and "--" closes the
 * body. Inside a part, a partial delimiter match waits in m_pending and goes to the part once the
 * match fails. A sub-part ends only when the next one starts or the input ends.
 */
#include "services/messaging/mime/mime_multipart_decoder.h"

#include <cstring>
#include <utility>

namespace Velora::database {

MimeMultipartDecoder::MimeMultipartDecoder(IMimeHandler* handler, MimeHeader* header, std::string delimiter)
    : m_handler(handler), m_header(header), m_delimiter(std::move(delimiter)) {}

int MimeMultipartDecoder::OnChar(uint8_t byte) {
  const char c = static_cast<char>(byte);
  switch (m_state) {
    case State::Preamble:
      if (c == m_delimiter[m_matched]) {
        ++m_matched;
      } else {
        // The delimiter always begins with "--". So with "--b", the bytes "---b" are not found:
        // the third '-' restarts the match at length one.
        m_matched = c == m_delimiter[0] ? 1 : 0;
      }
      if (m_matched == m_delimiter.size()) {
        m_matched = 0;
        m_state = State::AfterDelimiter;
      }
      return kMimeByteTaken;
    case State::AfterDelimiter:
      if (c == '\n') {
        m_state = State::NewPart;
      } else if (c == '\r' || c == '-') {
        // A delimiter followed by "--" closes the body, while CRLF, or "-" then LF, opens a part.
        // A refused byte leaves the state as it was.
        m_state = State::AfterDelimiterCR;
      } else {
        return kMimeByteRefused;
      }
      return kMimeByteTaken;
    case State::AfterDelimiterCR:
      if (c == '\n') {
        m_state = State::NewPart;
      } else if (c == '-') {
        m_state = State::Closed;
      } else {
        return kMimeByteRefused;
      }
      return kMimeByteTaken;
    case State::Closed: return kMimeByteRefused;
    case State::NewPart: return StartPart(byte);
    case State::Body: return OnBodyByte(byte);
  }
  return kMimeByteRefused;
}

void MimeMultipartDecoder::OnBytes(const uint8_t* bytes, size_t count) {
  const auto first = static_cast<unsigned char>(m_delimiter[0]);
  size_t at = 0;
  while (at < count) {
    if (m_state != State::Body || m_matched > 0) {
      OnChar(bytes[at++]);
      continue;
    }
    // Only the delimiter's first byte can start a match. Everything before it goes to the part as
    // one run, and that byte takes the byte-wise path.
    const void* found = std::memchr(bytes + at, first, count - at);
    const size_t end = found == nullptr ? count : static_cast<size_t>(static_cast<const uint8_t*>(found) - bytes);
    if (end > at) m_part->OnBytes(bytes + at, end - at);
    if (end < count) OnChar(bytes[end]);
    at = end + 1;
  }
}

int MimeMultipartDecoder::StartPart(uint8_t byte) {
  // The previous part's parser hears OnEnd before the next part begins.
  EndPart();
  m_partHeader = std::make_unique<MimeHeader>();
  m_partHeader->parent = m_header;
  m_part = std::make_unique<MimePartParser>(m_handler, m_partHeader.get());
  m_pending.clear();
  m_state = State::Body;
  m_matched = 0;
  return m_part->OnChar(byte);
}

// A mismatch restarts the match at the current byte only, so a delimiter
// right after a partial match of itself is not found.
int MimeMultipartDecoder::OnBodyByte(uint8_t byte) {
  const char c = static_cast<char>(byte);
  if (c == m_delimiter[m_matched]) {
    ++m_matched;
    m_pending += c;
  } else {
    // Example with "--b": the body "x-y" sends 'x', holds '-', and on 'y' passes '-' and then 'y'
    // to the part.
    if (m_matched > 0) PassPending();
    if (c == m_delimiter[0]) {
      m_matched = 1;
      m_pending.assign(1, c);
    } else {
      m_part->OnChar(byte);
    }
  }
  if (m_matched == m_delimiter.size()) {
    m_matched = 0;
    // The matched delimiter is dropped, and the part stays open until StartPart or OnEnd.
    m_pending.clear();
    m_state = State::AfterDelimiter;
  }
  return kMimeByteTaken;
}

void MimeMultipartDecoder::PassPending() {
  for (const char pending : m_pending) m_part->OnChar(static_cast<uint8_t>(pending));
  m_pending.clear();
  m_matched = 0;
}

void MimeMultipartDecoder::OnEnd() {
  if (m_matched > 0) {
    // A partial match in the preamble has no part to go to and is dropped.
    if (m_part == nullptr) {
      m_partHeader.reset();
      return;
    }
    PassPending();
  }
  EndPart();
}

void MimeMultipartDecoder::EndPart() {
  if (m_part != nullptr) {
    // The part ends before it is destroyed and before its header, which it points at.
    m_part->OnEnd();
    m_part.reset();
  }
  m_partHeader.reset();
}

}  // namespace Velora::database
