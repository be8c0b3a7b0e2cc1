#include "foundation/lists/insertion_positions.h"

namespace Velora {

// Element i lands after every earlier element that ends up before it: a
// count kept in a Fenwick tree over final positions, O(n log n) in all.
std::vector<uint32_t> InsertionPositions(const std::vector<uint32_t>& order) {
  const size_t n = order.size();
  std::vector<uint32_t> finalPosition(n);
  for (size_t p = 0; p < n; ++p) finalPosition[order[p]] = static_cast<uint32_t>(p);
  std::vector<uint32_t> tree(n + 1, 0);
  std::vector<uint32_t> positions(n);
  for (size_t i = 0; i < n; ++i) {
    uint32_t before = 0;
    for (size_t at = finalPosition[i]; at > 0; at &= at - 1) before += tree[at];
    positions[i] = before;
    for (size_t at = finalPosition[i] + 1; at <= n; at += at & (~at + 1)) ++tree[at];
  }
  return positions;
}

}  // namespace Velora
