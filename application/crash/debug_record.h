// A module's debug record as the phone's crash dumps name it: the NB10 and
// RSDS layouts of a debug directory entry. Linux modules carry a GNU build id
// instead, which is read as an RSDS record. Fixed-size throughout, so that a
// dump written from a signal handler allocates nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace Velora {

constexpr size_t kLongestDebugPath = 260;
constexpr uint32_t kNb10Signature = 0x3031424E;  // "NB10"
constexpr uint32_t kRsdsSignature = 0x53445352;  // "RSDS"

struct DebugRecord {
  uint32_t signature = 0;
  uint32_t age = 0;
  std::array<uint8_t, 16> identifier{};
  // Terminated; longer paths are cut to kLongestDebugPath.
  std::array<char, kLongestDebugPath + 1> path{};
};

// An unknown signature or bytes too short for the layout give the empty record.
DebugRecord ParseDebugRecord(std::span<const uint8_t> bytes);

// The RSDS record of a module: the first 16 bytes of its build id (zeros
// after a shorter one), age 1 and the module's path.
DebugRecord BuildIdRecord(std::span<const uint8_t> buildId, std::string_view path);

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}": the first three groups read as
// little-endian words, then eight bytes in order; terminated.
std::array<char, 39> FormatIdentifier(const std::array<uint8_t, 16>& identifier);

}  // namespace Velora
