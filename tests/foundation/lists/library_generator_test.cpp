/*
 * Tests nuvex::LibraryGenerator<int>, which makes the list rows for the elements of a Numbers
 * collection on a host list. The fixture attaches a generator to a FakeListHost and records its
 * created, destroyed and selection events as text. It also drives a fake clock and a dispatcher
 * loop the test pumps itself, so the delayed, time-sliced release of unrealized rows can be
 * stepped. The tests cover release timing and limits, deferring, synchronous mode, following the
 * selection, index shifts on collection changes, recycling, header and footer rows and their
 * replaceable operations, walks over realized rows, and the engine assertions raised when a
 * precondition is broken.
 */
#include "foundation/lists/library_generator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/ce/time/clock.h"
#include "platform/nuvex/list_item.h"
#include "tests/support/foundation/numbers_collection.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"
#include "tests/support/nuvex/engine_fixture.h"
#include "tests/support/nuvex/fake_list_host.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using velora::testing::Numbers;
using velora::testing::Sequence;
using Generator = nuvex::LibraryGenerator<int>;

using FakeHost = velora::testing::FakeListHost;

// Rows without a clip over the numbers 0..29 (each row is named by its
// number), on a clock that moves only when the test says; the Recorder of
// the home movie's "Gizmos" is at hand for a header.
class LibraryGeneratorTest : public velora::testing::HomeMovieTest {
 protected:
  // The starting tick defaults to 1000; ReleaseDelayTest passes a tick just before the 32-bit
  // count wraps. The handlers are connected after Attach, so every row made afterwards is
  // recorded.
  explicit LibraryGeneratorTest(DWORD startTicks = 1000) : clock_(startTicks) {
    generator_.SetCollection(numbers_.get());
    generator_.Attach(&host_, &stage_, movie_->GetLibrary());
    generator_.ItemCreated.Connect(this, &LibraryGeneratorTest::Created);
    generator_.ItemDestroyed.Connect(this, &LibraryGeneratorTest::Destroyed);
    generator_.SelectionChanged.Connect(this, &LibraryGeneratorTest::Selected);
  }
  // Rows still held are given back through Detach before the generator member is destroyed.
  ~LibraryGeneratorTest() override { generator_.Detach(); }

  void Created(zentrix::SwigScriptObject data, nuvex::IListItem* item) {
    // The row's data points at its int element, and that number becomes the row's name in later
    // event lines.
    names_[item] = *static_cast<int*>(data.pointer);
    events_.push_back("created " + std::to_string(names_[item]));
  }
  void Destroyed(nuvex::IListItem* item) {
    events_.push_back("destroyed " + std::to_string(names_[item]));
    ++destroyed_;
    // Each release appears to take releaseCost_ milliseconds, which is what uses up a slice's time
    // budget.
    clock_.Advance(releaseCost_);
  }
  void Selected(int32_t from, int32_t to) { events_.push_back(std::to_string(from) + ">" + std::to_string(to)); }

  void RealizeAll(uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) generator_.Realize(i, nullptr);
  }
  // Runs dispatcher entries until `count` rows have been destroyed.
  void PumpUntilDestroyed(int count) {
    while (destroyed_ < count) loop_.Pump(1);
  }
  // Rows that wait to be released still count as realized here, as the tests on pending releases
  // rely on.
  std::vector<uint32_t> Realized() {
    std::vector<uint32_t> indexes;
    for (uint32_t i = 0; i < generator_.GetCount(); ++i) {
      if (generator_.GetRealizedItem(static_cast<int32_t>(i)) != nullptr) indexes.push_back(i);
    }
    return indexes;
  }

  ce::FakeClock clock_;
  ::Dispatcher dispatcher_;
  velora::testing::UiDispatcherLoop loop_{dispatcher_};
  boost::intrusive_ptr<Numbers> numbers_{new Numbers(Sequence(30))};
  FakeHost host_;
  Generator generator_{nullptr, movie_.get(), u"", -1};
  std::map<nuvex::IListItem*, int> names_;
  std::vector<std::string> events_;
  int destroyed_ = 0;
  DWORD releaseCost_ = 0;  // the time each release takes
};

// Realizing the row again within 500 ms returns the same row and says that nothing was created;
// the pending release is dropped.
TEST_F(LibraryGeneratorTest, ARowScrolledOutAndBackWithinASecondIsKept) {
  nuvex::IListItem* row = generator_.Realize(3, nullptr);
  generator_.Unrealize(3);
  clock_.Advance(500);
  bool created = true;
  EXPECT_EQ(generator_.Realize(3, &created), row);
  EXPECT_FALSE(created);
  loop_.Pump(1);  // the slice finds nothing left to release
  EXPECT_THAT(events_, ElementsAre("created 3"));
  // Nothing is queued once the slice has found nothing to do.
  EXPECT_EQ(dispatcher_.QueuedCount(), 0u);
}

TEST_F(LibraryGeneratorTest, TwelveQuickUnrealizesReleaseTheLowestFirstForAboutTwentyMilliseconds) {
  RealizeAll(12);
  for (uint32_t i = 0; i < 12; ++i) generator_.Unrealize(i);
  events_.clear();
  // Each destruction now advances the clock by 8 ms: 0 goes at 0, 1 at 8, and 2 at 16, still under
  // 20; at 24 the slice stops.
  releaseCost_ = 8;
  loop_.Pump(1);
  // Two must go to come down to ten; the third still starts within 20 ms.
  EXPECT_THAT(events_, ElementsAre("destroyed 0", "destroyed 1", "destroyed 2"));
  loop_.Pump(1);
  // The requests are younger than the delay: nothing more goes, and nothing
  // stays queued, so frames are drawn while rows wait.
  EXPECT_EQ(destroyed_, 3);
  EXPECT_EQ(dispatcher_.QueuedCount(), 0u);
  EXPECT_THAT(Realized(), ElementsAre(3, 4, 5, 6, 7, 8, 9, 10, 11));
  // Past the one-second delay, the remaining nine rows are released over later slices.
  clock_.Advance(1000);
  PumpUntilDestroyed(12);
  EXPECT_TRUE(Realized().empty());
}

class ReleaseDelayTest : public LibraryGeneratorTest, public ::testing::WithParamInterface<DWORD> {
 protected:
  // The base fixture is built with the parameter as the clock's starting tick.
  ReleaseDelayTest() : LibraryGeneratorTest(GetParam()) {}
};

// Unsigned tick arithmetic: a request just before the count wraps is as
// young after the wrap as any other.
TEST_P(ReleaseDelayTest, WaitingRowsGoOnceTheDelayHasRunOut) {
  RealizeAll(3);
  generator_.Unrealize(1);
  // 600 ms is short of the delay, so the pumped slice releases nothing and queues nothing further.
  clock_.Advance(600);
  loop_.Pump(1);
  EXPECT_EQ(destroyed_, 0);
  EXPECT_EQ(dispatcher_.QueuedCount(), 0u);
  // 1001 ms have now passed. From 0xFFFFFF00 the clock reads 745 after the wrap, and 745 minus
  // 0xFFFFFF00 in 32-bit unsigned arithmetic is still 1001.
  clock_.Advance(401);
  PumpUntilDestroyed(1);
  EXPECT_THAT(Realized(), ElementsAre(0, 2));
}

INSTANTIATE_TEST_SUITE_P(StartTicks, ReleaseDelayTest, ::testing::Values(DWORD{1000}, DWORD{0xFFFFFF00}));

TEST_F(LibraryGeneratorTest, SynchronousModeReleasesBeforeReturning) {
  RealizeAll(3);
  generator_.Unrealize(0);
  events_.clear();
  // Switching synchronous mode on releases the row already waiting, and every Unrealize after it
  // destroys before returning.
  generator_.SetSynchronous(true);
  EXPECT_THAT(events_, ElementsAre("destroyed 0")) << "switching flushes what waits";
  generator_.Unrealize(2);
  EXPECT_THAT(events_, ElementsAre("destroyed 0", "destroyed 2"));
}

// One deferral case: how many of the 12 rows are unrealized, whether EndDefer follows, and how
// many dispatcher entries are expected.
struct DeferCase {
  const char* name;
  uint32_t unrealized;
  bool endDefer;
  size_t queued;
};

class DeferTest : public LibraryGeneratorTest, public ::testing::WithParamInterface<DeferCase> {};

TEST_P(DeferTest, PostsASliceOnlyPastTheLimitOrWhenDeferEnds) {
  RealizeAll(12);
  generator_.BeginDefer();
  for (uint32_t i = 0; i < GetParam().unrealized; ++i) generator_.Unrealize(i);
  if (GetParam().endDefer) generator_.EndDefer();
  EXPECT_EQ(dispatcher_.QueuedCount(), GetParam().queued);
}

// Ten waiting rows post no slice, an eleventh posts one, and ending the deferral posts one even
// for three rows.
const DeferCase kDeferCases[] = {
    {"TenWaitWithoutASlice", 10, false, 0},
    {"ElevenPostOne", 11, false, 1},
    {"EndingTheDeferPostsOne", 3, true, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, DeferTest, ::testing::ValuesIn(kDeferCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One selection case: the collection is cut to count elements, selected is chosen, the change is
// applied, and the expected index and selection events follow.
struct SelectionCase {
  const char* name;
  int count;
  int32_t selected;
  std::function<void(Numbers&)> change;
  int32_t expected;
  std::vector<std::string> events;
};

class SelectionTest : public LibraryGeneratorTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectionTest, FollowsTheSelectedElement) {
  const SelectionCase& c = GetParam();
  // This drops every element from count onward; a count of 6 leaves 0..5.
  numbers_->Remove(static_cast<uint32_t>(c.count), numbers_->GetCount() - static_cast<uint32_t>(c.count));
  generator_.SetSelectedIndex(c.selected);
  events_.clear();
  c.change(*numbers_);
  EXPECT_EQ(generator_.GetSelectedIndex(), c.expected);
  EXPECT_THAT(events_, ElementsAreArray(c.events));
  if (c.expected < 0) return;
  nuvex::IListItem* row = generator_.Realize(static_cast<uint32_t>(c.expected), nullptr);
  EXPECT_TRUE(row->IsSelected()) << "the row made at the selected index is told so";
}

// Two inserted at 1, before index 5, move the selection to 7. An insert after it changes nothing.
// Removing the selected element leaves 5 for its successor with no event. A removed range over it
// moves the selection to the range's start, and removing the last element leaves none, -1.
const SelectionCase kSelectionCases[] = {
    {"TwoInsertedBefore",
     10,
     5,
     [](Numbers& n) {
       n.Insert(1, {100, 101});
     },
     7,
     {"5>7"}},
    {"InsertedAfter", 10, 5, [](Numbers& n) { n.Insert(6, {100}); }, 5, {}},
    {"RemovedBefore", 10, 5, [](Numbers& n) { n.Remove(1, 2); }, 3, {"5>3"}},
    {"RemovedSelectedTheNextTakesItsPlace", 10, 5, [](Numbers& n) { n.Remove(5, 1); }, 5, {}},
    {"RemovedRangeOverTheSelected", 10, 5, [](Numbers& n) { n.Remove(4, 3); }, 4, {"5>4"}},
    {"RemovedTheLastSelectedLeavesNone", 6, 5, [](Numbers& n) { n.Remove(5, 1); }, -1, {"5>-1"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SelectionTest, ::testing::ValuesIn(kSelectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LibraryGeneratorTest, CollectionChangesMoveRealizedRowsAndPendingIndexes) {
  RealizeAll(6);
  generator_.Unrealize(4);
  numbers_->Insert(1, {100, 101});
  // After the insert, elements 1 and 2 sit at rows 3 and 4, so Remove(3, 2) destroys them at once.
  // The row waiting at 6 moves to 4, and element 3 moves to 3.
  numbers_->Remove(3, 2);
  EXPECT_THAT(host_.changes, ElementsAre("added 1 2", "removed 3 2"));
  // Rows 0, 1, 2, 3, 5 moved to 0, 3, 4, 5, 7 and two of them went again.
  EXPECT_THAT(
      events_,
      ElementsAre(
          "created 0", "created 1", "created 2", "created 3", "created 4", "created 5", "destroyed 1", "destroyed 2"));
  EXPECT_THAT(Realized(), ElementsAre(0, 3, 4, 5));
  EXPECT_EQ(generator_.GetData(3), 3);
  generator_.SetSynchronous(true);
  // The flush releases the row at 4, the one that was pending before both changes.
  EXPECT_THAT(Realized(), ElementsAre(0, 3, 5)) << "the pending request moved with its row";
}

TEST_F(LibraryGeneratorTest, AReplacedRowIsReleasedAtOnceAndMadeAgain) {
  RealizeAll(3);
  // A replaced element's row is destroyed at once rather than queued, and a new Realize builds it
  // from the new value 50.
  numbers_->Replace(1, 50);
  EXPECT_THAT(Realized(), ElementsAre(0, 2));
  generator_.Realize(1, nullptr);
  EXPECT_THAT(events_, ElementsAre("created 0", "created 1", "created 2", "destroyed 1", "created 50"));
}

TEST_F(LibraryGeneratorTest, RecyclingReusesReleasedRows) {
  generator_.SetRecycling(true);
  nuvex::IListItem* row = generator_.Realize(0, nullptr);
  generator_.SetSynchronous(true);
  generator_.Unrealize(0);
  // The released row object is handed to element 7; the destroyed and created events still fire
  // for each element.
  EXPECT_EQ(generator_.Realize(7, nullptr), row);
  EXPECT_THAT(events_, ElementsAre("created 0", "destroyed 0", "created 7"));
}

// Missing elements are exceptions for the caller, never a crash.
TEST_F(LibraryGeneratorTest, AskingForAMissingElementThrows) {
  // With recycling on, the row object survives its release, so its asset can still be asked about
  // once it no longer belongs to an element.
  generator_.SetRecycling(true);  // keeps the released row alive to ask about
  nuvex::IListItem* row = generator_.Realize(2, nullptr);
  EXPECT_EQ(generator_.GetDataForItem(&row->GetAsset()), 2);
  generator_.SetSynchronous(true);
  generator_.Unrealize(2);
  EXPECT_THROW(generator_.GetDataForItem(&row->GetAsset()), std::exception);
  // The collection holds 30 elements, so 30 is one past the last index for both GetData and
  // Realize.
  EXPECT_THROW(generator_.GetData(30), std::exception);
  EXPECT_THROW(generator_.Realize(30, nullptr), std::exception);
}

class HeaderTest : public LibraryGeneratorTest {
 protected:
  HeaderTest() {
    // With a header character set, index 0 becomes the header row and each element moves up by
    // one.
    generator_.SetHeaderCharacter(movie_.get(), u"Gizmos", 0);
    generator_.HeaderCreated.Connect(this, &HeaderTest::HeaderMade);
  }
  void HeaderMade(nuvex::IListItem* item) { headers_.push_back(item); }
  // Reads the Lua global "clips", which counts how often the Recorder's script has run.
  std::string Clips() { return velora::testing::GlobalText(movie_->GetLuaState(), "clips"); }
  std::vector<nuvex::IListItem*> headers_;
};

TEST_F(HeaderTest, IndexOneShowsTheFirstElement) {
  // 30 elements plus the header row give a count of 31.
  EXPECT_EQ(generator_.GetCount(), 31u);
  EXPECT_EQ(generator_.GetData(1), 0);
  generator_.Realize(0, nullptr);
  generator_.Realize(1, nullptr);
  EXPECT_EQ(headers_.size(), 1u);
  // The header fires HeaderCreated, not ItemCreated, so only element 0's row appears here.
  EXPECT_THAT(events_, ElementsAre("created 0"));
  numbers_->Insert(0, {100});
  // The insert at collection index 0 reaches the host as index 1, after the header.
  EXPECT_THAT(host_.changes, ElementsAre("added 1 1"));
  EXPECT_EQ(generator_.GetData(1), 100);
}

// The header row is kept while recycling is on and destroyed (and
// forgotten) otherwise: each new one runs the Recorder's script again.
TEST_F(HeaderTest, AKeptHeaderIsReusedAndAnyDestroyedOneIsMadeAnew) {
  generator_.SetSynchronous(true);
  generator_.SetRecycling(true);
  generator_.Realize(0, nullptr);
  generator_.Unrealize(0);
  generator_.Realize(0, nullptr);
  // The header kept by recycling is reused, so the script has run only once.
  EXPECT_EQ(Clips(), "1");
  generator_.Unrealize(0);
  generator_.SetRecycling(false);
  generator_.Realize(0, nullptr);
  // Recycling was switched off while the header was out of use, which destroyed it; this Realize
  // makes a new one.
  EXPECT_EQ(Clips(), "2");
  generator_.Unrealize(0);
  generator_.Realize(0, nullptr);
  EXPECT_EQ(Clips(), "3");
  generator_.SetRecycling(true);
  generator_.Clear();
  generator_.Realize(0, nullptr);
  // Clear destroyed the kept header even with recycling on. HeaderCreated fired five times for
  // four made rows: the reused row reports again, so headers_[0] equals headers_[1].
  EXPECT_EQ(Clips(), "4");
  ASSERT_EQ(headers_.size(), 5u);
  EXPECT_EQ(headers_[0], headers_[1]);
}

// The walk over the realized rows, in its two forms.
struct WalkForm {
  const char* name;
  void (*walk)(Generator&, nuvex::IItemGenerator::RealizedCallback, void*);
};

struct WalkNote {
  uint32_t index;
  nuvex::IListItem* item;
  void* reserved;
  void* argument;
};

// Records every argument the callback receives, into the vector passed as its argument.
void NoteWalk(uint32_t index, nuvex::IListItem* item, void* reserved, void* argument) {
  static_cast<std::vector<WalkNote>*>(argument)->push_back({index, item, reserved, argument});
}

class ForEachRealizedTest : public LibraryGeneratorTest, public ::testing::WithParamInterface<WalkForm> {};

TEST_P(ForEachRealizedTest, VisitsEveryRealizedRowInIndexOrderWaitingOnesToo) {
  // The rows are realized out of order, and 5 is then put into the wait for release; the walk must
  // still visit 2, 5, 7.
  for (const uint32_t index : {7u, 2u, 5u}) generator_.Realize(index, nullptr);
  generator_.Unrealize(5);
  std::vector<WalkNote> notes;
  GetParam().walk(generator_, NoteWalk, &notes);
  ASSERT_EQ(notes.size(), 3u);
  const uint32_t indexes[] = {2, 5, 7};
  for (size_t i = 0; i < notes.size(); ++i) {
    EXPECT_EQ(notes[i].index, indexes[i]);
    EXPECT_EQ(notes[i].item, generator_.GetRealizedItem(static_cast<int32_t>(indexes[i])));
    // The third callback argument is always null in these walks, and the fourth is the caller's
    // pointer.
    EXPECT_EQ(notes[i].reserved, nullptr);
    EXPECT_EQ(notes[i].argument, &notes);
  }
}

// A row that a callback releases before the walk reaches it is not visited.
TEST_P(ForEachRealizedTest, SkipsRowsReleasedByAnEarlierCallback) {
  // Synchronous mode makes the Unrealize inside the callback destroy at once, before the walk
  // moves on.
  generator_.SetSynchronous(true);
  RealizeAll(5);
  struct Walk {
    Generator* generator;
    std::vector<uint32_t> visited;
  } walk{&generator_, {}};
  GetParam().walk(
      generator_,
      [](uint32_t index, nuvex::IListItem*, void*, void* argument) {
        auto* self = static_cast<Walk*>(argument);
        self->visited.push_back(index);
        // Visiting 0 drops 1, and visiting 2 drops 3, so the walk sees 0, 2 and 4.
        self->generator->Unrealize(index + 1);
      },
      &walk);
  EXPECT_THAT(walk.visited, ElementsAre(0, 2, 4));
  EXPECT_THAT(Realized(), ElementsAre(0, 2, 4));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ForEachRealizedTest,
    ::testing::Values(WalkForm{"changing",
                               [](Generator& g, nuvex::IItemGenerator::RealizedCallback callback, void* argument) {
                                 g.ForEachRealized(callback, argument);
                               }},
                      WalkForm{"constant",
                               [](Generator& g, nuvex::IItemGenerator::RealizedCallback callback, void* argument) {
                                 static_cast<const Generator&>(g).ForEachRealized(callback, argument);
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// Notes every call of the header and footer row operations, which a
// generator of its own kind may replace.
class KeptRowNotingGenerator : public Generator {
 public:
  using Generator::Generator;
  // One entry per call of an overridden operation, as "acquire header", "destroy footer" and so
  // on; each override then forwards to the base.
  std::vector<std::string> calls;

 protected:
  nuvex::ComponentListItem* AcquireHeaderItem() override {
    calls.push_back("acquire header");
    return Generator::AcquireHeaderItem();
  }
  void ReleaseHeaderItem(nuvex::ComponentListItem* item) override {
    calls.push_back("release header");
    Generator::ReleaseHeaderItem(item);
  }
  nuvex::ComponentListItem* CreateHeaderItem() override {
    calls.push_back("create header");
    return Generator::CreateHeaderItem();
  }
  void DestroyHeaderItem(nuvex::ComponentListItem* item) override {
    calls.push_back("destroy header");
    Generator::DestroyHeaderItem(item);
  }
  nuvex::ComponentListItem* AcquireFooterItem() override {
    calls.push_back("acquire footer");
    return Generator::AcquireFooterItem();
  }
  void ReleaseFooterItem(nuvex::ComponentListItem* item) override {
    calls.push_back("release footer");
    Generator::ReleaseFooterItem(item);
  }
  nuvex::ComponentListItem* CreateFooterItem() override {
    calls.push_back("create footer");
    return Generator::CreateFooterItem();
  }
  void DestroyFooterItem(nuvex::ComponentListItem* item) override {
    calls.push_back("destroy footer");
    Generator::DestroyFooterItem(item);
  }
};

struct KeptRowCase {
  const char* kind;
  // Points at SetHeaderCharacter or SetFooterCharacter, which take the same arguments.
  void (Generator::*set)(nuvex::Movie*, std::u16string_view, int32_t);
  bool last;  // the row is the list's last, else its first
};

class KeptRowOperationsTest : public LibraryGeneratorTest, public ::testing::WithParamInterface<KeptRowCase> {};

// The row is made once and kept while recycling is on; it is destroyed when
// released without recycling, when recycling is switched off while the row
// is out of use, and when the generator is cleared.
TEST_P(KeptRowOperationsTest, TheGeneratorGoesThroughTheNamedOperations) {
  // A generator of its own is built so that the noting overrides are the ones called.
  KeptRowNotingGenerator generator(nullptr, movie_.get(), u"", -1);
  generator.SetCollection(numbers_.get());
  (generator.*GetParam().set)(movie_.get(), u"Gizmos", 0);
  generator.Attach(&host_, &stage_, movie_->GetLibrary());
  generator.SetSynchronous(true);
  // The footer is the last row, so with only a footer set the index is 30 of 31; the header is row
  // 0.
  const uint32_t at = GetParam().last ? generator.GetCount() - 1 : 0;
  const std::string kind = GetParam().kind;
  const auto step = [&](auto action, std::vector<std::string> expected) {
    generator.calls.clear();
    action();
    // Appends the kind to each expected operation, so "acquire" becomes, for example, "acquire
    // footer".
    for (std::string& call : expected) call += " " + kind;
    EXPECT_EQ(generator.calls, expected);
  };
  step([&] { generator.Realize(at, nullptr); }, {"acquire", "create"});
  step([&] { generator.Unrealize(at); }, {"release", "destroy"});
  generator.SetRecycling(true);
  step([&] { generator.Realize(at, nullptr); }, {"acquire", "create"});
  step([&] { generator.Unrealize(at); }, {"release"});
  step([&] { generator.Realize(at, nullptr); }, {"acquire"});
  step([&] { generator.Unrealize(at); }, {"release"});
  step([&] { generator.SetRecycling(false); }, {"destroy"});
  step([&] { generator.Realize(at, nullptr); }, {"acquire", "create"});
  // Detaching while the kept row is in use and recycling is on destroys it directly, with no
  // release first.
  step([&] { generator.Detach(); }, {"destroy"});
}

INSTANTIATE_TEST_SUITE_P(Kinds, KeptRowOperationsTest,
                         ::testing::Values(KeptRowCase{"header", &Generator::SetHeaderCharacter, false},
                                           KeptRowCase{"footer", &Generator::SetFooterCharacter, true}),
                         [](const auto& info) { return std::string(info.param.kind); });

// A generator whose row of element 0 comes out as nothing, as a replaced
// CreateItem may make it.
class NullRowGenerator : public Generator {
 public:
  using Generator::Generator;

 protected:
  // Only element 0 yields a null row; every other element is made by the base.
  nuvex::ComponentListItem* CreateItem(int& element) override {
    return element == 0 ? nullptr : Generator::CreateItem(element);
  }
};

class LibraryPreconditionTest;

struct PreconditionCase {
  const char* name;
  // Provokes a broken precondition on the fixture; the conditions list gives each expected
  // assertion text in order.
  std::function<void(LibraryPreconditionTest&)> breakIt;
  std::vector<std::string> conditions;
};

class LibraryPreconditionTest : public LibraryGeneratorTest, public ::testing::WithParamInterface<PreconditionCase> {
 public:
  using LibraryGeneratorTest::generator_;
  using LibraryGeneratorTest::host_;
  using LibraryGeneratorTest::movie_;
  using LibraryGeneratorTest::numbers_;
  using LibraryGeneratorTest::stage_;

  // A generator of its own over the numbers, on no list.
  template <class Kind>
  std::unique_ptr<Kind> Unattached() {
    // The generator is never attached, and the unique_ptr destroys it when the case's lambda
    // returns, which is where the destroyed-while-holding cases raise their assertions.
    auto generator = std::make_unique<Kind>(nullptr, movie_.get(), u"", -1);
    generator->SetCollection(numbers_.get());
    return generator;
  }

  // The condition of each assertion report, in order; every report names
  // this generator's header and a line.
  std::vector<std::string> ConditionsReported() const {
    static const std::regex report("Assertion failed: (.*), file (.*), line ([0-9]+)");
    std::vector<std::string> conditions;
    for (const auto& text : traces_.Texts()) {
      std::smatch parts;
      // Trace texts of any other shape are skipped, and only assertion reports count.
      if (!std::regex_match(text, parts, report)) continue;
      EXPECT_TRUE(parts[2].str().ends_with("foundation/lists/library_generator.h")) << text;
      EXPECT_GT(std::stoi(parts[3].str()), 0) << text;
      conditions.push_back(parts[1].str());
    }
    return conditions;
  }
};

TEST_P(LibraryPreconditionTest, IsReportedWithItsConditionAsTheEngineWritesIt) {
  GetParam().breakIt(*this);
  EXPECT_EQ(ConditionsReported(), GetParam().conditions);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryPreconditionTest,
    ::testing::Values(
        PreconditionCase{
            "attached_twice",
            [](LibraryPreconditionTest& t) { t.generator_.Attach(&t.host_, &t.stage_, t.movie_->GetLibrary()); },
            {"!m_Initialized"}},
        PreconditionCase{"attached_to_nothing",
                         [](LibraryPreconditionTest& t) {
                           t.generator_.Detach();
                           // Each of the three null arguments is reported separately, in argument
                           // order.
                           t.generator_.Attach(nullptr, nullptr, nullptr);
                         },
                         {"pHost != NULL", "pPlatform != NULL", "pLibrary != NULL"}},
        PreconditionCase{"detached_twice",
                         [](LibraryPreconditionTest& t) {
                           t.generator_.Detach();
                           t.generator_.Detach();
                         },
                         {"m_Initialized"}},
        PreconditionCase{"defer_ended_at_zero",
                         [](LibraryPreconditionTest& t) { t.generator_.EndDefer(); },
                         {"m_HintDelayVirtualization > 0"}},
        PreconditionCase{"destroyed_holding_a_row",
                         [](LibraryPreconditionTest& t) { t.Unattached<Generator>()->Realize(0, nullptr); },
                         {"m_RealizedItems.empty()"}},
        PreconditionCase{"destroyed_holding_a_pooled_row",
                         [](LibraryPreconditionTest& t) {
                           auto generator = t.Unattached<Generator>();
                           generator->SetRecycling(true);
                           generator->SetSynchronous(true);
                           generator->Realize(0, nullptr);
                           generator->Unrealize(0);
                         },
                         {"m_RecycledItems.empty()"}},
        PreconditionCase{"elements_moved", [](LibraryPreconditionTest& t) { t.numbers_->Move(1, 4); }, {"false"}},
        PreconditionCase{"realized_item_past_the_end",
                         [](LibraryPreconditionTest& t) { t.generator_.GetRealizedItem(30); },
                         {"Index >= 0 && Index < GetCount()"}},
        PreconditionCase{"realized_item_before_the_start",
                         [](LibraryPreconditionTest& t) { t.generator_.GetRealizedItem(-1); },
                         {"Index >= 0 && Index < GetCount()"}},
        PreconditionCase{"data_of_the_header",
                         [](LibraryPreconditionTest& t) {
                           t.generator_.SetHeaderCharacter(t.movie_.get(), u"Gizmos", 0);
                           // Index 0 is the header once it is set, so GetData both reports the
                           // assertion and throws.
                           EXPECT_THROW(t.generator_.GetData(0), std::exception);
                         },
                         {"Index > 0"}},
        PreconditionCase{"null_row_pooled",
                         [](LibraryPreconditionTest& t) {
                           // The header and footer rows are made and the
                           // header holds the selection, so that the null
                           // row is told from them and touches no selection.
                           auto generator = t.Unattached<NullRowGenerator>();
                           generator->SetHeaderCharacter(t.movie_.get(), u"Gizmos", 0);
                           generator->SetFooterCharacter(t.movie_.get(), u"Gizmos", 0);
                           generator->SetRecycling(true);
                           generator->SetSynchronous(true);
                           generator->SetSelectedIndex(0);
                           // Index 0 is the header row, and the footer's Realize below makes the
                           // last row, so both kept rows exist before the null row is tried.
                           generator->Realize(0, nullptr);
                           generator->Realize(generator->GetCount() - 1, nullptr);
                           // With the header first, index 1 is element 0, for which CreateItem
                           // returns null; its Unrealize puts the null into the recycled pool, and
                           // Clear then reports it.
                           generator->Realize(1, nullptr);
                           generator->Unrealize(1);
                           generator->Clear();
                         },
                         {"Item != NULL"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
