/*
 * Reads a header block byte by byte as a state machine. A line's name and value collect in m_name
 * and m_value and are committed once the next line proves it is not folded. The blank line
 * completes the header. Past kMaxMimeHeaderBlock bytes, only that blank line is still looked for.
 */
#include "services/messaging/mime/mime_header_parser.h"

#include "services/messaging/byte_text.h"

namespace Velora::database {
namespace {

constexpr bool IsWhite(char byte) { return byte == ' ' || byte == '\t'; }

}  // namespace

int MimeHeaderParser::OnChar(uint8_t byte) {
  const char c = static_cast<char>(byte);
  if (m_blockBytes == kMaxMimeHeaderBlock) return SkipToBlankLine(c);
  // The byte that reaches the bound is still parsed. Whether a line had just ended is read from
  // the state before that byte.
  if (++m_blockBytes == kMaxMimeHeaderBlock) m_atLineStart = m_state == State::NextLine;
  return ReadHeaderByte(c);
}

int MimeHeaderParser::SkipToBlankLine(char byte) {
  if (byte == '\n') {
    if (m_atLineStart) {
      m_header->Complete();
      m_state = State::Done;
      return kMimeHeaderComplete;
    }
    m_atLineStart = true;
  } else if (byte != '\r') {
    m_atLineStart = false;
  }
  return kMimeByteRefused;
}

int MimeHeaderParser::ReadHeaderByte(char byte) {
  switch (m_state) {
    case State::LineStart:
      if (IsWhite(byte)) return kMimeByteTaken;
      if (byte == ':') return kMimeByteRefused;
      m_name.assign(1, AsciiLower(byte));
      m_state = State::Name;
      return kMimeByteTaken;
    case State::Name:
      // White space inside a name is dropped, so "Content Type:" is stored as "contenttype".
      if (IsWhite(byte)) return kMimeByteTaken;
      if (byte == ':') {
        m_value.clear();
        m_state = State::AfterColon;
      } else {
        m_name += AsciiLower(byte);
      }
      return kMimeByteTaken;
    case State::AfterColon:
      if (IsWhite(byte)) return kMimeByteTaken;
      if (byte == '\n') {
        m_state = State::NextLine;
      } else if (byte == '\r') {
        m_state = State::AfterCR;
      } else {
        m_value.assign(1, byte);
        m_state = State::Value;
      }
      return kMimeByteTaken;
    case State::Value:
      if (byte == '\r') {
        m_state = State::AfterCR;
      } else if (byte == '\n') {
        m_state = State::NextLine;
      } else {
        m_value += byte;
      }
      return kMimeByteTaken;
    case State::AfterCR:
      // A CR not followed by LF is refused, and the state keeps waiting for LF.
      if (byte != '\n') return kMimeByteRefused;
      m_state = State::NextLine;
      return kMimeByteTaken;
    case State::NextLine:
      // A folded line continues the value. The line end and the first white byte are dropped, so
      // "a", CRLF, " b" gives "ab".
      if (IsWhite(byte)) {
        m_state = State::Value;
        return kMimeByteTaken;
      }
      CommitWhenNamed();
      if (byte == '\n') {
        m_header->Complete();
        m_state = State::Done;
        return kMimeHeaderComplete;
      }
      // A CR keeps the state in NextLine, so the block ends on a blank CRLF line as well as a bare
      // LF.
      if (byte != '\r') {
        m_name.assign(1, AsciiLower(byte));
        m_state = State::Name;
      }
      return kMimeByteTaken;
    case State::Done: break;
  }
  return kMimeByteRefused;
}

void MimeHeaderParser::CommitWhenNamed() {
  if (!m_name.empty()) m_header->Commit(m_name, m_value);
}

}  // namespace Velora::database
