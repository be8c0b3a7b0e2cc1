/*
 * Writes and reads little-endian integers and count-prefixed UTF-16 texts; each reader step checks
 * the bytes left before consuming any.
 */
#include "platform/ce/byte_record.h"

namespace ce::detail {

void ByteWriter::Put8(uint8_t value) { bytes_.push_back(value); }

void ByteWriter::Put32(uint32_t value) {
  // 0x01020304 is written as 04 03 02 01.
  for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<uint8_t>(value >> shift));
}

void ByteWriter::Put64(uint64_t value) {
  for (int shift = 0; shift < 64; shift += 8) bytes_.push_back(static_cast<uint8_t>(value >> shift));
}

void ByteWriter::PutText(std::u16string_view text) {
  // The prefix counts code units, not bytes, and no padding follows the units.
  Put32(static_cast<uint32_t>(text.size()));
  for (const char16_t unit : text) {
    bytes_.push_back(static_cast<uint8_t>(unit));
    bytes_.push_back(static_cast<uint8_t>(unit >> 8));
  }
}

void ByteWriter::PutBytes(std::span<const uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }

std::optional<uint8_t> ByteReader::Get8() {
  // The offset never passes the size, so this subtraction cannot wrap.
  if (bytes_.size() - offset_ < 1) return std::nullopt;
  return bytes_[offset_++];
}

std::optional<uint32_t> ByteReader::Get32() {
  if (bytes_.size() - offset_ < 4) return std::nullopt;
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes_[offset_ + i]) << (8 * i);
  offset_ += 4;
  return value;
}

std::optional<uint64_t> ByteReader::Get64() {
  if (bytes_.size() - offset_ < 8) return std::nullopt;
  uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value |= static_cast<uint64_t>(bytes_[offset_ + i]) << (8 * i);
  offset_ += 8;
  return value;
}

std::optional<std::u16string> ByteReader::GetText() {
  const auto units = Get32();
  // Dividing the bytes left avoids overflowing 2 × units: with 5 bytes left, a count of 3 fails
  // because 5 / 2 is 2. On failure, the count word stays consumed.
  if (!units || (bytes_.size() - offset_) / 2 < *units) return std::nullopt;
  std::u16string text(*units, u'\0');
  for (auto& unit : text) {
    unit = static_cast<char16_t>(bytes_[offset_] | (bytes_[offset_ + 1] << 8));
    offset_ += 2;
  }
  return text;
}

std::optional<std::vector<uint8_t>> ByteReader::GetBytes(size_t count) {
  // A count larger than what is left answers nullopt and leaves the offset unchanged.
  if (bytes_.size() - offset_ < count) return std::nullopt;
  std::vector<uint8_t> out(bytes_.begin() + static_cast<ptrdiff_t>(offset_),
                           bytes_.begin() + static_cast<ptrdiff_t>(offset_ + count));
  offset_ += count;
  return out;
}

}  // namespace ce::detail
