// Rebuilding a sorted collection view of 2,000 elements (what a new sort
// function or a reset of the collection costs) against std::stable_sort of
// their indexes in the same order: at most 2 times slower.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/intrusive_ptr.hpp>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "bench/ratio_reporter.h"
#include "foundation/lists/collection_view.h"
#include "foundation/lists/simple_collection.h"

namespace {

constexpr int kElements = 2000;

class Elements : public Velora::SimpleCollection<int> {
 public:
  Elements() {
    std::mt19937 random(11);
    for (int i = 0; i < kElements; ++i) m_items.push_back(static_cast<int>(random() % 100000));
  }
};

// Both sides compare through the same kind of function and collection access.
const Velora::CollectionView<int>::Order kAscending = [](const int& a, const int& b) { return a < b; };

void RebuildSortedView(benchmark::State& state) {
  boost::intrusive_ptr<Elements> elements(new Elements);
  Velora::CollectionView<int> view;
  view.SetSortFunction(kAscending);
  for (auto _ : state) {
    view.SetCollection(nullptr);
    view.SetCollection(elements.get());
  }
  benchmark::DoNotOptimize(view.GetItem(0));
}

void StableSortIndexes(benchmark::State& state) {
  boost::intrusive_ptr<Elements> elements(new Elements);
  Velora::ICollection<int>& collection = *elements;
  std::vector<uint32_t> indexes(kElements);
  for (auto _ : state) {
    std::iota(indexes.begin(), indexes.end(), 0u);
    std::stable_sort(indexes.begin(), indexes.end(), [&collection](uint32_t a, uint32_t b) {
      return kAscending(*collection.GetItem(a), *collection.GetItem(b));
    });
    benchmark::DoNotOptimize(indexes.data());
  }
}

BENCHMARK(RebuildSortedView);
BENCHMARK(StableSortIndexes);

}  // namespace

int main(int argc, char** argv) {
  return velora::bench::RunWithRatios(
      argc, argv, {{"sorted view of 2000: rebuild / stable_sort", "RebuildSortedView", "StableSortIndexes", 2.0}});
}
