/*
 * Tests CollectionView<int>, which shows a Numbers collection as it is, sorted, or grouped, and
 * reports the collection's changes in the view's own indexes. Recorder turns each view event, and
 * each engine assertion trace, into a line of text. Shown reads the items the view presents, and
 * SetMode installs the sort and group functions for a mode. A table of cases gives a start
 * collection, a change, and the events and order expected. Further tests cover stable sorting,
 * rebuilds against one-by-one adds, binding and reference counts, refusals of out-of-range
 * indexes, and collections that answer unusual indexes.
 */
#include "foundation/lists/collection_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/intrusive_ptr.hpp>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/nuvex/debug.h"
#include "tests/support/foundation/numbers_collection.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using View = Velora::CollectionView<int>;

using velora::testing::Numbers;

// The view's events as text, and the engine's assertion reports.
class Recorder {
 public:
  // The Recorder must outlive nothing it is connected to; it also hooks the global trace, so an
  // assertion shows up as "assert" among the view events in the order it happened.
  explicit Recorder(View& view) {
    view.ItemsAdded.Connect(this, &Recorder::Added);
    view.ItemsRemoved.Connect(this, &Recorder::Removed);
    view.ItemsReplaced.Connect(this, &Recorder::Replaced);
    view.ItemsMoved.Connect(this, &Recorder::Moved);
    view.CollectionReset.Connect(this, &Recorder::Reset);
    // The lambda captures this, so the connection must be dropped before the Recorder goes.
    trace_ = nuvex::Debug::OnTrace.Connect([this](std::u16string_view) { events.push_back("assert"); });
  }
  // OnTrace is a static event that lives longer than any Recorder, which is why only this
  // connection is dropped by hand.
  ~Recorder() { nuvex::Debug::OnTrace.Disconnect(trace_); }
  // Copies are deleted because every connection holds this object's address.
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  std::vector<std::string> events;

 private:
  void Added(uint32_t a, uint32_t b) { Note("added", a, b); }
  void Removed(uint32_t a, uint32_t b) { Note("removed", a, b); }
  void Replaced(uint32_t a, uint32_t b) { Note("replaced", a, b); }
  void Moved(uint32_t a, uint32_t b, uint32_t c) { Note("moved", a, b, c); }
  void Reset() { events.push_back("reset"); }
  void Note(const char* what, uint32_t a, uint32_t b) {
    events.push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b));
  }
  void Note(const char* what, uint32_t a, uint32_t b, uint32_t c) {
    events.push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
  }
  nuvex::ConnectionId trace_;
};

// The view is read by index from 0 to GetCount, which is the order a list drawing it would see.
std::vector<int> Shown(View& view) {
  std::vector<int> shown;
  for (uint32_t i = 0; i < view.GetCount(); ++i) shown.push_back(view.GetItem(i));
  return shown;
}

enum class Mode { kPassThrough, kSorted, kGrouped };

void SetMode(View& view, Mode mode) {
  if (mode == Mode::kSorted) view.SetSortFunction([](int a, int b) { return a < b; });
  // Groups by tens; a sort function set too is not applied.
  if (mode == Mode::kGrouped) {
    view.SetSortFunction([](int a, int b) { return a > b; });
    view.SetGroupFunction([](int a, int b) { return a / 10 < b / 10; });
  }
}

// One change case: the mode, the start collection, the change to apply, the expected event lines
// and the expected shown order.
struct ChangeCase {
  const char* name;
  Mode mode;
  std::vector<int> initial;
  std::function<void(Numbers&)> change;
  std::vector<std::string> events;
  std::vector<int> shown;
};

class CollectionViewChangeTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(CollectionViewChangeTest, ReportsChangesInViewIndexes) {
  const ChangeCase& c = GetParam();
  boost::intrusive_ptr<Numbers> numbers(new Numbers(c.initial));
  View view;
  SetMode(view, c.mode);
  view.SetCollection(numbers.get());
  // The Recorder is attached after binding, so the reset and adds of the initial build are not
  // recorded, only those of the change.
  Recorder recorder(view);
  c.change(*numbers);
  EXPECT_THAT(recorder.events, ElementsAreArray(c.events));
  EXPECT_THAT(Shown(view), ElementsAreArray(c.shown));
}

const ChangeCase kChangeCases[] = {
    {"PassThroughAddsThreeAsOne",
     Mode::kPassThrough,
     {1, 2, 3},
     [](Numbers& n) {
       // The pass-through view reports the three inserted elements as one range: start 2, count 3.
       n.Insert(2, {7, 8, 9});
     },
     {"added 2 3"},
     {1, 2, 7, 8, 9, 3}},
    {"PassThroughRemoves",
     Mode::kPassThrough,
     {1, 2, 3, 4},
     [](Numbers& n) { n.Remove(1, 2); },
     {"removed 1 2"},
     {1, 4}},
    {"PassThroughReplaces", Mode::kPassThrough, {1, 2}, [](Numbers& n) { n.Replace(1, 5); }, {"replaced 1 1"}, {1, 5}},
    {"PassThroughMoves", Mode::kPassThrough, {1, 2, 3}, [](Numbers& n) { n.Move(0, 2); }, {"moved 0 2 1"}, {2, 3, 1}},
    {"PassThroughReset", Mode::kPassThrough, {3, 1}, [](Numbers& n) { n.Sort(); }, {"reset", "added 0 2"}, {1, 3}},
    // The old elements are renumbered before the first new one is placed.
    {"SortedAddsOneByOneInCollectionOrder",
     Mode::kSorted,
     {5, 1, 3},
     [](Numbers& n) {
       // The view starts as 1,3,5 and the new elements are placed in collection order 4,0,2. 4
       // lands at 2 (1,3,4,5), 0 at 0, and 2 at 2 (0,1,2,3,4,5), one event each.
       n.Insert(1, {4, 0, 2});
     },
     {"added 2 1", "added 0 1", "added 2 1"},
     {0, 1, 2, 3, 4, 5}},
    {"SortedRemovesOneByOne",
     Mode::kSorted,
     {50, 10, 40, 20, 30},
     [](Numbers& n) { n.Remove(2, 2); },
     {"removed 3 1", "removed 1 1"},
     {10, 30, 50}},
    {"SortedElementAboveARemovalIsFoundAgain",
     Mode::kSorted,
     {50, 10, 40, 20, 30},
     [](Numbers& n) {
       n.Remove(2, 2);
       // After the removal the collection is 50,10,30, and 35 is appended; it lands at view index
       // 2, between 30 and 50.
       n.Insert(3, {35});
     },
     {"removed 3 1", "removed 1 1", "added 2 1"},
     {10, 30, 35, 50}},
    {"SortedReplaceIsReportedAndIgnored",
     Mode::kSorted,
     {2, 1},
     [](Numbers& n) { n.Replace(0, 0); },
     {"assert"},
     {1, 0}},
    {"SortedMoveIsReportedAndIgnored", Mode::kSorted, {2, 1}, [](Numbers& n) { n.Move(0, 1); }, {"assert"}, {2, 1}},
    {"SortedReset", Mode::kSorted, {3, 1}, [](Numbers& n) { n.Sort(); }, {"reset", "added 0 1", "added 1 1"}, {1, 3}},
    {"GroupedFirstOfANewGroupMakesIt",
     Mode::kGrouped,
     {11, 21, 12},
     [](Numbers& n) {
       // The view was 11,12,21. 31 opens a group after all others, at index 3, and 5 opens a group
       // before all, at index 0.
       n.Insert(3, {31, 5});
     },
     {"added 3 1", "added 0 1"},
     {5, 11, 12, 21, 31}},
    {"GroupedIndexIsGroupsBeforePlusPlaceInGroup",
     Mode::kGrouped,
     {21, 11, 12},
     [](Numbers& n) {
       // The view was 11,12,21. 13 joins the tens-1 group at index 2, and 22 then lands at index
       // 4, after 11,12,13,21.
       n.Insert(3, {13, 22});
     },
     {"added 2 1", "added 4 1"},
     {11, 12, 13, 21, 22}},
    {"GroupedLastOfAGroupDropsIt",
     Mode::kGrouped,
     {11, 21, 12, 31},
     [](Numbers& n) {
       // 21 is the only element of its group and sat at view index 2; 22 then starts that group
       // again at index 2.
       n.Remove(1, 1);
       n.Insert(3, {22});
     },
     {"removed 2 1", "added 2 1"},
     {11, 12, 22, 31}},
    {"GroupedReplaceIsReportedAndIgnored", Mode::kGrouped, {1}, [](Numbers& n) { n.Replace(0, 2); }, {"assert"}, {2}},
};

INSTANTIATE_TEST_SUITE_P(Cases, CollectionViewChangeTest, ::testing::ValuesIn(kChangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CollectionViewTest, SortedOrderIsTheStableOrderOfTheElements) {
  // A fixed seed keeps the 300 values, all below 1000, the same on every run; std::stable_sort by
  // tens is the reference order.
  std::mt19937 random(7);
  std::vector<int> values(300);
  for (int& v : values) v = static_cast<int>(random() % 1000);
  boost::intrusive_ptr<Numbers> numbers(new Numbers(values));
  View view;
  // Equal tens compare equal: their collection order must survive.
  view.SetSortFunction([](int a, int b) { return a / 10 < b / 10; });
  view.SetCollection(numbers.get());
  std::vector<int> expected = values;
  std::stable_sort(expected.begin(), expected.end(), [](int a, int b) { return a / 10 < b / 10; });
  EXPECT_EQ(Shown(view), expected);
}

TEST(CollectionViewTest, ARebuildReportsWhatAddingOneByOneReports) {
  std::mt19937 random(3);
  std::vector<int> values(200);
  for (int& v : values) v = static_cast<int>(random() % 50);
  const auto ascending = [](int a, int b) { return a < b; };

  boost::intrusive_ptr<Numbers> grown(new Numbers({}));
  View oneByOne;
  oneByOne.SetSortFunction(ascending);
  oneByOne.SetCollection(grown.get());
  Recorder added(oneByOne);
  // Each value is appended at the end, one event per element, exactly as a sorted rebuild feeds
  // them.
  for (size_t i = 0; i < values.size(); ++i) grown->Insert(static_cast<uint32_t>(i), {values[i]});

  boost::intrusive_ptr<Numbers> whole(new Numbers(values));
  View rebuilt;
  rebuilt.SetCollection(whole.get());
  Recorder reset(rebuilt);
  // Setting a sort function on a bound view rebuilds it: a reset, then one add per element, which
  // are compared without that leading reset.
  rebuilt.SetSortFunction(ascending);
  ASSERT_EQ(reset.events.front(), "reset");
  reset.events.erase(reset.events.begin());
  EXPECT_EQ(reset.events, added.events);
  EXPECT_EQ(Shown(rebuilt), Shown(oneByOne));
}

TEST(CollectionViewTest, ANewFunctionResetsAndAddsEachElement) {
  boost::intrusive_ptr<Numbers> numbers(new Numbers({3, 1, 2}));
  View view;
  view.SetCollection(numbers.get());
  Recorder recorder(view);
  view.SetSortFunction([](int a, int b) { return a < b; });
  // For 3,1,2: 3 goes to 0, 1 goes before it at 0, and 2 goes between them at 1.
  EXPECT_THAT(recorder.events, ElementsAre("reset", "added 0 1", "added 0 1", "added 1 1"));
  recorder.events.clear();
  view.SetSortFunction(nullptr);
  // Clearing the sort function returns the view to pass-through, which reports the whole
  // collection as one range.
  EXPECT_THAT(recorder.events, ElementsAre("reset", "added 0 3"));
  EXPECT_THAT(Shown(view), ElementsAre(3, 1, 2));
}

TEST(CollectionViewTest, BindingHoldsTheCollectionAndFollowsOnlyTheBoundOne) {
  boost::intrusive_ptr<Numbers> first(new Numbers({1}));
  boost::intrusive_ptr<Numbers> second(new Numbers({}));
  View view;
  Recorder recorder(view);
  view.SetCollection(first.get());
  // Two references: the test's and the view's.
  EXPECT_EQ(first->GetReferenceCount(), 2);
  view.SetCollection(first.get());
  view.SetCollection(second.get());
  EXPECT_EQ(first->GetReferenceCount(), 1);
  first->Insert(0, {5});
  view.SetCollection(nullptr);
  // Only binding first gives reset and "added 0 1". Binding it again adds nothing, binding the
  // empty second gives only a reset, the insert into the unbound first is not heard, and unbinding
  // gives the last reset.
  EXPECT_THAT(recorder.events, ElementsAre("reset", "added 0 1", "reset", "reset"));
  EXPECT_EQ(view.GetCount(), 0u);
}

TEST(CollectionViewTest, ADestroyedViewNoLongerListens) {
  boost::intrusive_ptr<Numbers> numbers(new Numbers({1}));
  {
    View view;
    view.SetCollection(numbers.get());
  }
  // The destroyed view gave back its reference and left no handler on ItemsAdded.
  EXPECT_EQ(numbers->GetReferenceCount(), 1);
  numbers->Insert(0, {2});
  EXPECT_EQ(numbers->ItemsAdded.GetCount(), 0u);
}

// The view's refusal as its text: what the script that asked is told.
std::string Refusal(View& view, uint32_t index) {
  try {
    view.GetItem(index);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "<no refusal>";
}

class CollectionViewBoundsTest : public ::testing::TestWithParam<Mode> {};

TEST_P(CollectionViewBoundsTest, AnIndexBeyondTheViewThrowsSayingTheIndexAndTheCount) {
  boost::intrusive_ptr<Numbers> numbers(new Numbers({4, 14}));
  View view;
  SetMode(view, GetParam());
  // Before any binding, every index is refused with the same message.
  EXPECT_THAT(Refusal(view, 0), HasSubstr("no collection is bound"));
  view.SetCollection(numbers.get());
  EXPECT_NO_THROW(view.GetItem(1));
  EXPECT_THAT(Refusal(view, 2), HasSubstr("no element at index 2 of a list of 2"));
  // The index is printed as a signed number, so 0xFFFFFFFF reads as -1.
  EXPECT_THAT(Refusal(view, 0xFFFFFFFFu), HasSubstr("no element at index -1 of a list of 2"));
}

INSTANTIATE_TEST_SUITE_P(Modes, CollectionViewBoundsTest,
                         ::testing::Values(Mode::kPassThrough, Mode::kSorted, Mode::kGrouped));

// Numbers that answer every index past their end with a spare element.
class NumbersWithSpare : public Numbers {
 public:
  using Numbers::Numbers;
  // Any index at or past the end answers the same spare element, -7.
  int* GetItem(uint32_t index) override { return index < m_items.size() ? &m_items[index] : &spare; }
  bool AnswersEveryIndex() const override { return true; }
  int spare = -7;
};

struct SpareCase {
  const char* name;
  Mode mode;
  std::string beyond;  // what the view answers for index 2 of 2
};

void PrintTo(const SpareCase& c, std::ostream* out) { *out << c.name; }

class CollectionViewSpareTest : public ::testing::TestWithParam<SpareCase> {};

// Only the pass-through view forwards index 2 to the collection and shows its -7. The sorted and
// grouped views check their own count of 2 and refuse.
TEST_P(CollectionViewSpareTest, OnlyTheElementsAsTheyAreReachTheCollectionsAnswerPastTheEnd) {
  boost::intrusive_ptr<NumbersWithSpare> numbers(new NumbersWithSpare({4, 14}));
  View view;
  SetMode(view, GetParam().mode);
  view.SetCollection(numbers.get());
  std::string beyond = Refusal(view, 2);
  // A value that was not refused is compared as its decimal text.
  if (beyond == "<no refusal>") beyond = std::to_string(view.GetItem(2));
  EXPECT_THAT(beyond, HasSubstr(GetParam().beyond));
}

INSTANTIATE_TEST_SUITE_P(Modes, CollectionViewSpareTest,
                         ::testing::Values(SpareCase{"AsTheyAre", Mode::kPassThrough, "-7"},
                                           SpareCase{"Sorted", Mode::kSorted, "no element at index 2 of a list of 2"},
                                           SpareCase{
                                               "Grouped", Mode::kGrouped, "no element at index 2 of a list of 2"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Numbers that answer no element at one index inside their count.
class NumbersWithAHole : public Numbers {
 public:
  NumbersWithAHole(std::vector<int> items, uint32_t hole) : Numbers(std::move(items)), hole_(hole) {}
  // The hole answers null even though its index lies inside the count.
  int* GetItem(uint32_t index) override { return index == hole_ ? nullptr : Numbers::GetItem(index); }

 private:
  const uint32_t hole_;
};

TEST(CollectionViewTest, ASortedRebuildRefusesAnElementTheCollectionDoesNotAnswerSayingItsIndex) {
  boost::intrusive_ptr<NumbersWithAHole> numbers(new NumbersWithAHole({5, 3, 9, 1}, 2));
  View view;
  view.SetSortFunction([](int a, int b) { return a < b; });
  // The sorted rebuild reads every element, so binding over 5,3,9,1 with a hole at 2 throws
  // std::out_of_range naming index 2 of 4.
  EXPECT_THAT([&] { view.SetCollection(numbers.get()); },
              ::testing::ThrowsMessage<std::out_of_range>(HasSubstr("no element at index 2 of its 4")));
}

}  // namespace
