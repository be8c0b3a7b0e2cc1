/*
 * Tests the two simple collections. SimpleCollection stores copies of its items, and
 * SimplePtrCollection stores only pointers; both are held by boost::intrusive_ptr. Tracked logs
 * its id when it is destroyed, which lets the tests see which items the last reference destroys
 * and in what order.
 */
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>
#include <string>
#include <vector>

#include "foundation/lists/simple_collection.h"

namespace {

using Velora::SimpleCollection;
using Velora::SimplePtrCollection;

struct Tracked {
  explicit Tracked(std::vector<int>* log, int id) : log(log), id(id) {}
  Tracked(const Tracked&) = default;
  ~Tracked() {
    if (log != nullptr) log->push_back(id);
  }
  std::vector<int>* log;
  int id;
};

TEST(SimpleCollectionTest, AddItemFiresNothingAndItemsAreCopies) {
  auto* collection = new SimpleCollection<int>;
  boost::intrusive_ptr<Velora::ICollection<int>> hold(collection);
  // The counter is static because the lambda is turned into a plain function pointer by the unary
  // plus and can capture nothing.
  static int fired = 0;
  fired = 0;
  collection->ItemsAdded.Connect(+[](uint32_t, uint32_t) { ++fired; });
  int value = 4;
  collection->AddItem(value);
  value = 5;
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(collection->GetCount(), 1u);
  // The item reads 4 after the local was changed to 5, so AddItem stored a copy.
  EXPECT_EQ(*collection->GetItem(0), 4);
  EXPECT_EQ(collection->GetItem(1), nullptr);
}

TEST(SimpleCollectionTest, DestroysItemsLastToFirstWithTheLastReference) {
  std::vector<int> log;
  {
    boost::intrusive_ptr<SimpleCollection<Tracked>> hold(new SimpleCollection<Tracked>);
    for (int id = 1; id <= 3; ++id) hold->AddItem(Tracked(&log, id));
    // The temporaries passed to AddItem log their ids too; clearing the log leaves only the
    // destructions done by the collection.
    log.clear();
  }
  EXPECT_EQ(log, (std::vector<int>{3, 2, 1}));
}

TEST(SimplePtrCollectionTest, LastReferenceLeavesItemsAlive) {
  std::vector<int> log;
  Tracked item(&log, 9);
  {
    boost::intrusive_ptr<SimplePtrCollection<Tracked>> hold(new SimplePtrCollection<Tracked>);
    hold->AddItem(&item);
    EXPECT_EQ(hold->GetItem(0), &item);
    EXPECT_EQ(hold->GetItem(1), nullptr);
  }
  // Items held by pointer outlive the collection: nothing is logged when its last reference goes.
  EXPECT_TRUE(log.empty());
}

}  // namespace
