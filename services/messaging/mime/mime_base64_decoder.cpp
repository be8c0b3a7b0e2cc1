/*
 * Decodes a base64 body. A table built at compile time maps each byte to its alphabet index or -1,
 * and OnBytes turns each group of four indexes into three bytes. An unfinished group is carried
 * across calls in m_bits, m_characters and m_paddingBits, so a group may straddle two runs.
 */
#include <array>

#include "services/messaging/mime/mime_leaf_decoders.h"

namespace Velora::database {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kNotInAlphabet = -1;

constexpr std::array<int8_t, 256> MakeIndexes() {
  std::array<int8_t, 256> indexes{};
  for (auto& index : indexes) index = kNotInAlphabet;
  for (int i = 0; i < 64; ++i) indexes[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  return indexes;
}

constexpr std::array<int8_t, 256> kIndexes = MakeIndexes();

}  // namespace

// Decoded bytes are gathered and handed on a buffer at a time. Whole groups
// of four alphabet characters, the bulk of any body, take a short way.
void MimeBase64Decoder::OnBytes(const uint8_t* bytes, size_t count) {
  std::array<uint8_t, 4096> decoded;
  size_t used = 0;
  size_t i = 0;
  while (i < count) {
    // Flushes while fewer than three free bytes remain, since one group adds at most three.
    if (used + 3 > decoded.size()) {
      Emit(decoded.data(), used);
      used = 0;
    }
    if (m_characters == 0 && i + 4 <= count) {
      const int8_t a = kIndexes[bytes[i]], b = kIndexes[bytes[i + 1]], c = kIndexes[bytes[i + 2]],
                   d = kIndexes[bytes[i + 3]];
      // The OR is negative when any index is -1. Example: indexes 1, 2, 3 and 4 give group 270532
      // and bytes 0x04, 0x20 and 0xC4.
      if ((a | b | c | d) >= 0) {
        const uint32_t group = static_cast<uint32_t>(a) << 18 | static_cast<uint32_t>(b) << 12 |
                               static_cast<uint32_t>(c) << 6 | static_cast<uint32_t>(d);
        decoded[used++] = static_cast<uint8_t>(group >> 16);
        decoded[used++] = static_cast<uint8_t>(group >> 8);
        decoded[used++] = static_cast<uint8_t>(group);
        i += 4;
        continue;
      }
    }
    const uint8_t byte = bytes[i++];
    if (byte == '=') {
      m_bits <<= 6;
      m_paddingBits += 6;
    } else if (kIndexes[byte] != kNotInAlphabet) {
      m_bits = (m_bits << 6) | static_cast<uint32_t>(kIndexes[byte]);
    } else {
      continue;
    }
    if (++m_characters < 4) continue;
    for (int byteOfGroup = 0; byteOfGroup < 3; ++byteOfGroup) {
      // Each '=' adds 6 padding bits. With one '=', 10 < 16 stops at the third byte, so two bytes
      // come out; with two, 4 < 8 stops at the second, so one byte comes out.
      if (16 - m_paddingBits < 8 * byteOfGroup) break;
      decoded[used++] = static_cast<uint8_t>(m_bits >> 16);
      m_bits <<= 8;
    }
    m_bits = 0;
    m_characters = 0;
    m_paddingBits = 0;
  }
  if (used > 0) Emit(decoded.data(), used);
}

}  // namespace Velora::database
