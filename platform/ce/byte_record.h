// Little-endian records with explicit lengths, for bytes that leave the
// process (window messages between processes, the registered message names).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ce::detail {

class ByteWriter {
 public:
  void Put8(uint8_t value);
  void Put32(uint32_t value);
  void Put64(uint64_t value);
  // Unit count, then the units.
  void PutText(std::u16string_view text);
  void PutBytes(std::span<const uint8_t> bytes);
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Every getter answers nullopt once the input runs short; nothing is read
// past the end whatever a length field claims.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  std::optional<uint8_t> Get8();
  std::optional<uint32_t> Get32();
  std::optional<uint64_t> Get64();
  std::optional<std::u16string> GetText();
  std::optional<std::vector<uint8_t>> GetBytes(size_t count);
  bool AtEnd() const { return offset_ == bytes_.size(); }

 private:
  std::span<const uint8_t> bytes_;
  size_t offset_ = 0;
};

}  // namespace ce::detail
