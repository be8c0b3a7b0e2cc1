// The body decoders of a leaf part: each hands the decoded bytes to the
// handler, a run at a time, in order, and tells it when the part ends.
#pragma once

#include <cstdint>
#include <string>

#include "services/messaging/mime/mime_byte_handler.h"
#include "services/messaging/mime/mime_handler.h"

namespace Velora::database {

class MimeLeafDecoder : public MimeByteHandler {
 public:
  MimeLeafDecoder(IMimeHandler* handler, MimeHeader* header) : m_handler(handler), m_header(header) {}
  void OnEnd() override { m_handler->OnPartEnd(*m_header); }

 protected:
  void Emit(const uint8_t* bytes, size_t count) {
    m_handler->OnPartData(*m_header, bytes, static_cast<uint32_t>(count));
  }
  void Emit(uint8_t byte) { Emit(&byte, 1); }
  void Emit(const std::string& bytes) { Emit(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); }

 private:
  IMimeHandler* m_handler;
  MimeHeader* m_header;
};

class MimePlainDecoder final : public MimeLeafDecoder {
 public:
  using MimeLeafDecoder::MimeLeafDecoder;
  int OnChar(uint8_t byte) override {
    Emit(byte);
    return kMimeByteTaken;
  }
  void OnBytes(const uint8_t* bytes, size_t count) override { Emit(bytes, count); }
};

// Groups of four characters give three bytes, fewer after '='; bytes outside
// the alphabet (line breaks among them) are skipped, and an unfinished group
// at the end is dropped.
class MimeBase64Decoder final : public MimeLeafDecoder {
 public:
  using MimeLeafDecoder::MimeLeafDecoder;
  int OnChar(uint8_t byte) override {
    OnBytes(&byte, 1);
    return kMimeByteTaken;
  }
  void OnBytes(const uint8_t* bytes, size_t count) override;

 private:
  uint32_t m_bits = 0;
  int m_characters = 0;
  int m_paddingBits = 0;
};

// "=XX" with upper-case hex digits gives one byte, "=" at a line end joins
// lines, and any other escape is passed on as written.
class MimeQuotedPrintableDecoder final : public MimeLeafDecoder {
 public:
  using MimeLeafDecoder::MimeLeafDecoder;
  int OnChar(uint8_t byte) override;
  // Text between escapes goes to the handler as one run.
  void OnBytes(const uint8_t* bytes, size_t count) override;

 private:
  void OnEscapeByte(uint8_t byte);

  bool m_inEscape = false;
  std::string m_pending;
};

}  // namespace Velora::database
