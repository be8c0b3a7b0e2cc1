// How long a named value of the store lasts; scripts pass these as numbers.
#pragma once

#include <cstdint>

namespace Velora::Services {

// Any 32-bit number is a value of the type: scripts may pass numbers that
// name no lifetime, and the store answers those without a provider.
enum Lifetime : int32_t {
  Lifetime_Application = 0,  // in memory, while the program runs
  Lifetime_Permanent = 1,    // in the registry, across runs
};

}  // namespace Velora::Services
