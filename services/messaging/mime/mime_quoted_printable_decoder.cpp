#include <cstring>

#include "services/messaging/mime/mime_leaf_decoders.h"

namespace Velora::database {
namespace {

// Soft line breaks may carry white space before their line end; more than
// this is no line of a mail and is passed on as written, so that a run of
// spaces after '=' cannot grow the pending bytes without bound.
constexpr size_t kMaxPendingEscape = 1000;

constexpr int HexValue(uint8_t byte) {
  if (byte >= '0' && byte <= '9') return byte - '0';
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  return -1;
}

constexpr bool IsLineWhite(uint8_t byte) { return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n'; }

}  // namespace

int MimeQuotedPrintableDecoder::OnChar(uint8_t byte) {
  if (!m_inEscape) {
    if (byte == '=') {
      m_pending.assign(1, '=');
      m_inEscape = true;
    } else {
      Emit(byte);
    }
    return kMimeByteTaken;
  }
  if (byte == '=') {
    // An escape cut short by the next one is passed on as written.
    Emit(m_pending);
    m_pending.assign(1, '=');
    return kMimeByteTaken;
  }
  OnEscapeByte(byte);
  return kMimeByteTaken;
}

void MimeQuotedPrintableDecoder::OnBytes(const uint8_t* bytes, size_t count) {
  size_t at = 0;
  while (at < count) {
    if (m_inEscape) {
      OnChar(bytes[at++]);
      continue;
    }
    const void* found = std::memchr(bytes + at, '=', count - at);
    const size_t end = found == nullptr ? count : static_cast<size_t>(static_cast<const uint8_t*>(found) - bytes);
    if (end > at) Emit(bytes + at, end - at);
    if (end < count) OnChar(bytes[end]);
    at = end + 1;
  }
}

void MimeQuotedPrintableDecoder::OnEscapeByte(uint8_t byte) {
  m_pending += static_cast<char>(byte);
  if (m_pending.size() < 3) return;
  if (m_pending.size() == 3) {
    const int high = HexValue(static_cast<uint8_t>(m_pending[1]));
    const int low = HexValue(byte);
    if (high >= 0 && low >= 0) {
      Emit(static_cast<uint8_t>(high * 16 + low));
      m_pending.clear();
      m_inEscape = false;
      return;
    }
  }
  if (m_pending.ends_with("\r\n")) {
    m_pending.clear();
    m_inEscape = false;
    return;
  }
  if (IsLineWhite(byte) && m_pending.size() < kMaxPendingEscape) return;
  Emit(m_pending);
  m_pending.clear();
  m_inEscape = false;
}

}  // namespace Velora::database
