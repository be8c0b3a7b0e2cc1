/*
 * Turns raw debug-directory bytes or a build id into the fixed-size DebugRecord, and formats a
 * record's 16-byte identifier as braced text. Multi-byte fields are read little-endian through
 * ReadWord, and paths pass through CopyPath, so every record's path is terminated and at most
 * kLongestDebugPath characters long.
 */
#include "application/crash/debug_record.h"

#include <algorithm>

namespace Velora {
namespace {

constexpr size_t kNb10PathOffset = 16;
constexpr size_t kRsdsPathOffset = 24;
constexpr char kHexDigits[] = "0123456789abcdef";

// Little-endian: bytes 01 02 03 04 give 0x04030201.
uint32_t ReadWord(std::span<const uint8_t> bytes, size_t offset) {
  return uint32_t{bytes[offset]} | uint32_t{bytes[offset + 1]} << 8 | uint32_t{bytes[offset + 2]} << 16 |
         uint32_t{bytes[offset + 3]} << 24;
}

// Up to the first zero byte, at most kLongestDebugPath characters.
void CopyPath(std::span<const char> text, DebugRecord& record) {
  const auto end = std::find(text.begin(), text.end(), '\0');
  // path holds kLongestDebugPath + 1 bytes, so the terminator always fits.
  const size_t length = std::min(static_cast<size_t>(end - text.begin()), kLongestDebugPath);
  std::copy_n(text.begin(), length, record.path.begin());
  record.path[length] = '\0';
}

std::span<const char> AsText(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

char* PutHex(char* out, uint32_t value, int digits) {
  // Most significant digit first: PutHex(out, 0x2A, 4) writes "002a".
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) *out++ = kHexDigits[(value >> shift) & 0xF];
  return out;
}

}  // namespace

DebugRecord ParseDebugRecord(std::span<const uint8_t> bytes) {
  DebugRecord record;
  if (bytes.size() < 4) return record;
  const uint32_t signature = ReadWord(bytes, 0);
  // NB10 takes its identifier from bytes 8 to 11 (bytes 4 to 15 of it stay zero), age at 12 and
  // path from 16; RSDS takes 16 identifier bytes from 4, age at 20 and path from 24. Shorter input
  // leaves the record empty.
  if (signature == kNb10Signature && bytes.size() >= kNb10PathOffset) {
    record.signature = signature;
    // The identifier is the time stamp alone.
    std::copy_n(bytes.begin() + 8, 4, record.identifier.begin());
    record.age = ReadWord(bytes, 12);
    CopyPath(AsText(bytes.subspan(kNb10PathOffset)), record);
  } else if (signature == kRsdsSignature && bytes.size() >= kRsdsPathOffset) {
    record.signature = signature;
    std::copy_n(bytes.begin() + 4, record.identifier.size(), record.identifier.begin());
    record.age = ReadWord(bytes, 20);
    CopyPath(AsText(bytes.subspan(kRsdsPathOffset)), record);
  }
  return record;
}

DebugRecord BuildIdRecord(std::span<const uint8_t> buildId, std::string_view path) {
  DebugRecord record;
  record.signature = kRsdsSignature;
  record.age = 1;
  std::copy_n(buildId.begin(), std::min(buildId.size(), record.identifier.size()), record.identifier.begin());
  CopyPath(path, record);
  return record;
}

std::array<char, 39> FormatIdentifier(const std::array<uint8_t, 16>& identifier) {
  const std::span<const uint8_t> bytes(identifier);
  std::array<char, 39> text{};
  char* out = text.data();
  *out++ = '{';
  out = PutHex(out, ReadWord(bytes, 0), 8);
  *out++ = '-';
  // Groups two and three are little-endian 16-bit values, and bytes 8 to 15 follow in order with a
  // dash before byte 10: 1+8+1+4+1+4+1+4+1+12+1 = 38 characters, plus the terminator, fill all 39.
  out = PutHex(out, uint32_t{bytes[4]} | uint32_t{bytes[5]} << 8, 4);
  *out++ = '-';
  out = PutHex(out, uint32_t{bytes[6]} | uint32_t{bytes[7]} << 8, 4);
  *out++ = '-';
  for (size_t at = 8; at < bytes.size(); ++at) {
    if (at == 10) *out++ = '-';
    out = PutHex(out, bytes[at], 2);
  }
  *out++ = '}';
  *out = '\0';
  return text;
}

}  // namespace Velora
