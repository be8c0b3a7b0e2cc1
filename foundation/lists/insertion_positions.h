// Where each element landed when a sorted table was filled one element at a
// time in collection order, worked out from the finished order alone: a
// sorted view rebuilt at once still reports every element as it would have
// been added.
#pragma once

#include <cstdint>
#include <vector>

namespace Velora {

// `order` holds the collection indexes 0..n-1 in view order (a stable order:
// of two equal elements the lower collection index comes first). Answers, for
// each collection index i, the view position i had among 0..i once it was
// inserted.
std::vector<uint32_t> InsertionPositions(const std::vector<uint32_t>& order);

}  // namespace Velora
