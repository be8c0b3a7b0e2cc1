// The readers of DWORD flags: non-zero, zero, one bit set or clear (bit 0 is
// the least significant).
#pragma once

namespace Velora::Services {

inline bool NonZeroReader(const unsigned int& stored) { return stored != 0; }

inline bool ZeroReader(const unsigned int& stored) { return stored == 0; }

// 1 for any non-zero value: a flag that scripts see as a number.
inline unsigned int NonZeroCountReader(const unsigned int& stored) { return stored != 0 ? 1 : 0; }

template <unsigned int Bit>
bool BitReader(const unsigned int& stored) {
  return (stored >> Bit & 1u) != 0;
}

template <unsigned int Bit>
bool BitClearReader(const unsigned int& stored) {
  return (stored >> Bit & 1u) == 0;
}

}  // namespace Velora::Services
