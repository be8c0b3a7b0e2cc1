/*
 * Tests MapIterator, a cursor over a std::map. A new cursor stands before the first element, and
 * Next steps through the elements in key order. Past the last element Next answers false and
 * returns to the start, so the next Next begins again. First also returns to the start and answers
 * whether the map has elements. LUAMapIterator wraps such a cursor behind the reference-counted
 * interface ILUAMapIterator. The RefCounted tests cover the count that boost::intrusive_ptr
 * drives.
 */
#include "foundation/lua/map_iterator.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "foundation/base/ref_counted.h"
#include "foundation/lua/lua_map_iterator.h"

namespace {

struct Page {
  std::string name;
};

using PageMap = std::map<int, Page*>;

enum class Step { kFirst, kNext };

struct Answer {
  Step step;
  bool answer;
  int key;  // where the cursor stands after it; -1 off the elements
};

struct SequenceCase {
  const char* what;
  // The keys, in insertion order; the map sorts them.
  std::vector<int> keys;
  std::vector<Answer> answers;
};

TEST(MapIterator, WalksInKeyOrderAndComesBackRound) {
  const SequenceCase cases[] = {
      {"empty map", {}, {{Step::kFirst, false, -1}, {Step::kNext, false, -1}, {Step::kNext, false, -1}}},
      {"new cursor needs no First", {4, 2}, {{Step::kNext, true, 2}, {Step::kNext, true, 4}}},
      {"two elements",
       {9, 3},
       {{Step::kFirst, true, -1},
        {Step::kNext, true, 3},
        {Step::kNext, true, 9},
        {Step::kNext, false, -1},
        {Step::kNext, true, 3}}},
      {"First goes back to the start",
       {1, 2},
       {{Step::kNext, true, 1}, {Step::kNext, true, 2}, {Step::kFirst, true, -1}, {Step::kNext, true, 1}}},
  };
  for (const auto& c : cases) {
    // Sized before any pointer is taken, so the addresses stored in the map stay valid.
    std::vector<Page> pages(c.keys.size());
    PageMap map;
    for (size_t i = 0; i < c.keys.size(); ++i) map[c.keys[i]] = &pages[i];
    zentrix::MapIterator<PageMap> cursor(map);
    for (size_t i = 0; i < c.answers.size(); ++i) {
      const Answer& expected = c.answers[i];
      // In "two elements": First gives true at the start, then Next gives 3 and 9. Next then gives
      // false back at the start, and the following Next gives 3 again.
      const bool answer = expected.step == Step::kFirst ? cursor.First() : cursor.Next();
      EXPECT_EQ(answer, expected.answer) << c.what << ", step " << i;
      // Key is read only when the cursor stands on an element.
      EXPECT_EQ(cursor.AtStart() ? -1 : cursor.Key(), expected.key) << c.what << ", step " << i;
      if (cursor.AtStart()) continue;
      EXPECT_EQ(cursor.Value(), map.at(cursor.Key())) << c.what << ", step " << i;
    }
  }
}

using PageIterator = zentrix::ILUAMapIterator<int, Page>;
using PageIteratorImpl = zentrix::LUAMapIterator<int, Page, PageMap>;

TEST(LUAMapIterator, ReadsTheCurrentElementThroughItsCursor) {
  Page home{"home"}, phone{"phone"};
  // Listed out of order; the walk below still yields key 1 before key 2.
  const PageMap map{{2, &phone}, {1, &home}};
  const boost::intrusive_ptr<PageIterator> iterator(new PageIteratorImpl(map));
  std::vector<std::string> walked;
  EXPECT_TRUE(iterator->First());
  while (iterator->Next()) walked.push_back(std::to_string(iterator->GetKey()) + ":" + iterator->GetValue()->name);
  EXPECT_EQ(walked, (std::vector<std::string>{"1:home", "2:phone"}));
  // Once the last Next has failed, the cursor is off the elements, where GetValue answers null and
  // GetKey answers 0.
  EXPECT_EQ(iterator->GetValue(), nullptr) << "off the elements";
  EXPECT_EQ(iterator->GetKey(), 0) << "off the elements";
}

TEST(LUAMapIterator, CountsTheMapAsItIsNowWhereverTheCursorStands) {
  Page page;
  PageMap map{{1, &page}};
  const boost::intrusive_ptr<PageIterator> iterator(new PageIteratorImpl(map));
  EXPECT_EQ(iterator->GetCount(), 1u);
  ASSERT_TRUE(iterator->Next());
  // Keys 5 and 7 lie after the cursor at key 1, so the count and the walk both see them.
  map[5] = &page;
  map[7] = &page;
  EXPECT_EQ(iterator->GetCount(), 3u);
  EXPECT_TRUE(iterator->Next()) << "an element added behind the cursor is reached";
  EXPECT_EQ(iterator->GetKey(), 5);
  map.clear();
  // First returns to the start, and the count reads the now-empty map.
  iterator->First();
  EXPECT_EQ(iterator->GetCount(), 0u);
}

// Counts its destruction, so a test sees exactly when the last reference goes.
class Counted : public RefCounted {
 public:
  explicit Counted(int* destroyed) : destroyed_(destroyed) {}
  // Bumps the caller's counter, so a test sees exactly when deletion happens.
  ~Counted() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

TEST(RefCounted, TheLastReleaseDeletes) {
  int destroyed = 0;
  auto* object = new Counted(&destroyed);
  // A new object holds no references until an intrusive_ptr takes one.
  EXPECT_EQ(object->GetReferenceCount(), 0) << "made with no references";
  boost::intrusive_ptr<Counted> first(object);
  {
    const boost::intrusive_ptr<Counted> second = first;
    EXPECT_EQ(object->GetReferenceCount(), 2);
  }
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(object->GetReferenceCount(), 1);
  first.reset();
  EXPECT_EQ(destroyed, 1);
}

TEST(RefCounted, ACopyStartsWithoutReferences) {
  int destroyed = 0;
  const boost::intrusive_ptr<Counted> original(new Counted(&destroyed));
  // Copy-constructing a RefCounted starts the new object at 0, not at the original's count. Each
  // pointer then holds exactly one reference.
  const boost::intrusive_ptr<Counted> copy(new Counted(*original));
  EXPECT_EQ(copy->GetReferenceCount(), 1);
  EXPECT_EQ(original->GetReferenceCount(), 1);
}

TEST(RefCounted, ReferencesTakenAndDroppedOnManyThreadsBalance) {
  int destroyed = 0;
  boost::intrusive_ptr<Counted> shared(new Counted(&destroyed));
  // Holds every thread until all are made, so their increments and decrements overlap.
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      while (!go) std::this_thread::yield();
      // Each pass takes and drops one reference. After 400000 such pairs the count must be back at
      // 1, with no deletion.
      for (int i = 0; i < 100000; ++i) boost::intrusive_ptr<Counted> copy(shared);
    });
  }
  go = true;
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(shared->GetReferenceCount(), 1);
  EXPECT_EQ(destroyed, 0);
  shared.reset();
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
