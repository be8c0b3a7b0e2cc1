// Reads one part's header block into its MimeHeader: names lower-cased,
// folded lines joined, the block ending at its blank line.
#pragma once

#include <cstdint>
#include <string>

#include "services/messaging/mime/mime_byte_handler.h"
#include "services/messaging/mime/mime_header.h"

namespace Velora::database {

// A header block longer than this is outside input we keep: the bytes after
// it are refused until the block's blank line, and the header line they cut
// is not stored, so that a header of any size costs no more memory than this.
constexpr uint32_t kMaxMimeHeaderBlock = 64 * 1024;

class MimeHeaderParser final : public MimeByteHandler {
 public:
  explicit MimeHeaderParser(MimeHeader* header) : m_header(header) {}

  int OnChar(uint8_t byte) override;
  // A block cut off by the end of the input commits nothing more.
  void OnEnd() override {}

 private:
  enum class State { LineStart, Name, AfterColon, Value, AfterCR, NextLine, Done };

  int ReadHeaderByte(char byte);
  // Past the size bound: only the blank line that ends the block counts.
  int SkipToBlankLine(char byte);
  void CommitWhenNamed();

  State m_state = State::LineStart;
  MimeHeader* m_header;
  std::string m_name;
  std::string m_value;
  uint32_t m_blockBytes = 0;
  bool m_atLineStart = false;  // past the bound: the last byte ended a line
};

}  // namespace Velora::database
