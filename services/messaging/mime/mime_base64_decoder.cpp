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

int MimeBase64Decoder::OnChar(uint8_t byte) {
  if (byte == '=') {
    m_bits <<= 6;
    m_paddingBits += 6;
  } else if (kIndexes[byte] != kNotInAlphabet) {
    m_bits = (m_bits << 6) | static_cast<uint32_t>(kIndexes[byte]);
  } else {
    return kMimeByteTaken;
  }
  if (++m_characters < 4) return kMimeByteTaken;
  for (int i = 0; i < 3; ++i) {
    if (16 - m_paddingBits < 8 * i) break;
    Emit(static_cast<uint8_t>(m_bits >> 16));
    m_bits <<= 8;
  }
  m_bits = 0;
  m_characters = 0;
  m_paddingBits = 0;
  return kMimeByteTaken;
}

}  // namespace Velora::database
