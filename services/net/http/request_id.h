// The number of one HTTP request: the client counts them from 1, and a
// request sent again on the alternate path keeps its number.
#pragma once

#include <cstdint>

namespace Velora::Services::HTTP {

using RequestID = uint64_t;

}  // namespace Velora::Services::HTTP
