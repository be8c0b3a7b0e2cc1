/*
 * Tests the sequential generator's list of realized entries: items and, when grouping is on,
 * headers that open each group, with a live window between the head and tail indices. Entries
 * pushed out of the window are marked pending and given up by dispatcher passes once the fake
 * clock has moved on far enough. Collection changes shift, add, drop or clear entries and are
 * passed on to the host. Listeners on the fixture make the rows and count their release. `Do` runs
 * each step and then checks the invariants, and `Reports` picks the engine's assertion texts out
 * of the traces.
 */
#include "foundation/lists/sequential_item_generator_base.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ce/time/clock.h"
#include "platform/nuvex/list_item.h"
#include "tests/support/foundation/numbers_collection.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"
#include "tests/support/nuvex/engine_fixture.h"
#include "tests/support/nuvex/fake_list_host.h"

namespace {

using velora::testing::Numbers;
using velora::testing::Sequence;
using Generator = nuvex::SequentialItemGeneratorBase<int>;
using Flag = out_param<bool>;

// The numbers 0..29 in groups of ten (0-9, 10-19, 20-29), a list host, a
// clock that moves only when the test says and a dispatcher the test pumps.
// Rows are made by the test's listeners; every step is followed by a check
// of the invariants that hold between passes.
class SequentialGeneratorTest : public velora::testing::HomeMovieTest {
 public:
  using HomeMovieTest::movie_;
  using HomeMovieTest::stage_;

  // The start tick is a parameter so that a derived fixture can start the fake clock just before
  // the tick count wraps. Every other test starts at 1000.
  explicit SequentialGeneratorTest(DWORD startTicks = 1000) : clock_(startTicks) {
    generator_.Initialize(&host_, &stage_, movie_->GetLibrary());
    // Both creation hooks go to MakeRow, so items and headers are the same kind of row. Both
    // destruction signals go to Destroyed, so `destroyed_` counts items and headers together.
    generator_.ExtendInternalCreateNode.Connect(static_cast<SequentialGeneratorTest*>(this),
                                                &SequentialGeneratorTest::MakeRow);
    generator_.ExtendInternalCreateHeader.Connect(static_cast<SequentialGeneratorTest*>(this),
                                                  &SequentialGeneratorTest::MakeRow);
    generator_.ItemDestroyed.Connect(static_cast<SequentialGeneratorTest*>(this), &SequentialGeneratorTest::Destroyed);
    generator_.HeaderDestroyed.Connect(static_cast<SequentialGeneratorTest*>(this),
                                       &SequentialGeneratorTest::Destroyed);
  }
  // Some tests uninitialize the generator themselves. A second Uninitialize would add an
  // "m_Initialized" assertion report, as the uninitialized_twice case shows.
  ~SequentialGeneratorTest() override {
    if (generator_.IsInitialized()) generator_.Uninitialize();
  }

  // Headers need both listeners: an override that answers and is handled, and a grouping function.
  // HeadersInUseTest shows that dropping either one leaves the list without headers.
  void UseHeaders() {
    generator_.ExtendCanCreateHeaders.Connect(static_cast<SequentialGeneratorTest*>(this),
                                              &SequentialGeneratorTest::CanCreateHeaders);
    generator_.ScriptGroupFunction.Connect(static_cast<SequentialGeneratorTest*>(this), &SequentialGeneratorTest::Tens);
  }
  void MakeRow(zentrix::SwigScriptObject, out_param<nuvex::IListItem*> item, Flag handled) {
    // Each call gives a fresh row and sets handled, so the generator takes this row instead of
    // making its own.
    item.set(new nuvex::ComponentListItem);
    handled.set(true);
  }
  void CanCreateHeaders(Flag result, Flag handled) {
    // Both flags are set. The not_handled case shows that a true result without handled is
    // ignored.
    result.set(true);
    handled.set(true);
  }
  void Tens(zentrix::SwigScriptObject first, zentrix::SwigScriptObject second, out_param<int> result) {
    // A nonzero result means the two elements fall in different decades and so open a new group.
    // For example, 9 and 10 give 0 != 1, so a new group starts. 11 and 12 give 1 != 1, which is
    // false, so they share a group.
    result.set(*static_cast<int*>(first.pointer) / 10 != *static_cast<int*>(second.pointer) / 10);
  }
  // A grouping function that leaves after its first answer.
  void TensOnce(zentrix::SwigScriptObject first, zentrix::SwigScriptObject second, out_param<int> result) {
    // It disconnects before it answers, so this call still yields a result. Any later grouping
    // call finds no function set, which the grouping_function_gone case reports.
    generator_.ScriptGroupFunction.Disconnect(this, &SequentialGeneratorTest::TensOnce);
    Tens(first, second, result);
  }
  // A row that outlives the generator that made it, for a generator that
  // goes while it still holds its rows.
  void MakeLeftRow(zentrix::SwigScriptObject, out_param<nuvex::IListItem*> item, Flag handled) {
    // The vector keeps ownership of each row, so the rows stay alive after the generator that
    // listed them is destroyed.
    leftRows_.push_back(std::make_unique<nuvex::ComponentListItem>());
    item.set(leftRows_.back().get());
    handled.set(true);
  }
  void Destroyed(nuvex::IListItem*) { ++destroyed_; }
  void Measure(const nuvex::Vector3F*, const nuvex::Vector3F*, const nuvex::Vector3F*, int32_t position,
               out_param<nuvex::Vector3F> size, Flag handled) {
    // The width is the position the override was given. This lets the size test tell a position
    // apart from an element index.
    size.set({static_cast<float>(position), 2, 3});
    handled.set(true);
  }

  // Positions in list order: "h" for a header, "~" for a pending entry, then
  // the element index.
  std::string Entries() {
    std::string text;
    // The "~" goes before "h", so a pending header reads "~h9". A header prints the index of the
    // element it opens: "h10" is followed by "10".
    for (uint32_t p = 0; p < generator_.GetRealizedCount(); ++p) {
      if (!text.empty()) text += ' ';
      if (generator_.IsRealizedPending(p)) text += '~';
      if (generator_.IsRealizedHeader(p)) text += 'h';
      text += std::to_string(generator_.GetRealizedDataIndex(p));
    }
    return text;
  }

  bool StartsGroup(int index) {
    // This mirrors Tens on the collection itself. Element 0 always starts a group, and so does any
    // element whose decade differs from the one before it. So 10 starts a group and 11 does not.
    return index == 0 || (*numbers_->GetItem(index) / 10 != *numbers_->GetItem(index - 1) / 10);
  }

  // Between passes: the live window lies inside the entries, everything
  // outside it is pending and nothing inside; positions follow each other;
  // with headers every group start after the first entry has its header.
  void CheckInvariants() {
    const auto count = static_cast<int32_t>(generator_.GetRealizedCount());
    // An empty generator has no window, so there is nothing to check.
    if (count == 0) return;
    const int32_t head = generator_.GetHeadIndex();
    const int32_t tail = generator_.GetTailIndex();
    // The window must lie inside the entries: 0 <= head <= tail < count.
    ASSERT_LE(0, head) << Entries();
    ASSERT_LE(head, tail) << Entries();
    ASSERT_LT(tail, count) << Entries();
    const bool headers = generator_.CanCreateHeaders();
    for (int32_t p = 0; p < count; ++p) {
      const auto at = static_cast<uint32_t>(p);
      // An entry is pending exactly when it lies outside the window.
      EXPECT_EQ(generator_.IsRealizedPending(at), p < head || p > tail) << "position " << p << ": " << Entries();
      // The last position has no successor to compare against.
      if (p + 1 == count) break;
      const int32_t index = generator_.GetRealizedDataIndex(at);
      const int32_t next = generator_.GetRealizedDataIndex(at + 1);
      // A header is always followed by the item of its own element, never by another header.
      if (generator_.IsRealizedHeader(at)) {
        EXPECT_FALSE(generator_.IsRealizedHeader(at + 1)) << Entries();
        EXPECT_EQ(next, index) << Entries();
      } else {
        // An item is followed by the next element, either as its header or as its item. A header
        // carries its element's index, so both cases give index + 1.
        EXPECT_EQ(next, index + 1) << Entries();
        // With headers, an item followed by a group start must be followed by that start's header.
        // For example, item 9 is followed by h10, not by 10.
        if (headers && StartsGroup(next)) {
          EXPECT_TRUE(generator_.IsRealizedHeader(at + 1)) << Entries();
        }
        if (!headers) {
          EXPECT_FALSE(generator_.IsRealizedHeader(at + 1)) << Entries();
        }
      }
    }
  }

  // Runs the step and checks the invariants after it.
  template <class Step>
  auto Do(Step step) {
    // `if constexpr` separates void steps such as RealizeFirst from steps that return a result.
    // That way Do can hand back the result of RealizeNext, UnrealizeHead and similar calls.
    if constexpr (std::is_void_v<decltype(step())>) {
      step();
      CheckInvariants();
    } else {
      auto result = step();
      CheckInvariants();
      return result;
    }
  }

  void RealizeNext(int times) {
    // Each growth must succeed. The loop counter is streamed into the message so that a failure
    // names the step that failed.
    for (int i = 0; i < times; ++i) EXPECT_TRUE(Do([&] { return generator_.RealizeNext(); })) << i;
  }
  void MakeAll() {
    // This asks for the row at every position, so each entry has a row before releases are
    // counted.
    for (uint32_t p = 0; p < generator_.GetRealizedCount(); ++p) generator_.GetRealizedItem(p);
  }
  // Pumps dispatcher entries until none is queued.
  void PumpPasses() {
    // This runs one pass at a time and checks the invariants after each pass, stopping once
    // nothing is queued.
    while (dispatcher_.QueuedCount() > 0) {
      loop_.Pump(1);
      CheckInvariants();
    }
  }
  // Every assertion report in full: text, file and line.
  std::vector<std::string> Reports() const {
    std::vector<std::string> found;
    for (const auto& text : traces_.Texts()) {
      // The reports have the form "Assertion failed: <expression>, file ListSequentialGenerator,
      // line N", which HeaderReport builds.
      if (text.starts_with("Assertion failed")) found.push_back(text);
    }
    return found;
  }

  // Members are built in declaration order. `numbers_` must come before `generator_`, which is
  // built from `numbers_.get()`.
  ce::FakeClock clock_;
  Dispatcher dispatcher_;
  velora::testing::UiDispatcherLoop loop_{dispatcher_};
  velora::testing::FakeListHost host_;
  boost::intrusive_ptr<Numbers> numbers_{new Numbers(Sequence(30))};
  Generator generator_{numbers_.get()};
  // This counts items and headers given up, through both destruction signals.
  int destroyed_ = 0;
  std::vector<std::unique_ptr<nuvex::ComponentListItem>> leftRows_;
};

TEST_F(SequentialGeneratorTest, RealizingFromElementZeroOpensEveryGroupWithAHeader) {
  UseHeaders();
  // Realizing from a group start gives its header first: "h0". Thirteen more steps then reach
  // element 11 behind the second header.
  Do([&] { generator_.RealizeFirst(0); });
  RealizeNext(13);
  EXPECT_EQ(Entries(), "h0 0 1 2 3 4 5 6 7 8 9 h10 10 11");
  // Nothing lies before the header of element 0, so RealizePrevious returns false. This is not an
  // assertion, as the empty reports show.
  EXPECT_FALSE(Do([&] { return generator_.RealizePrevious(); }));
  EXPECT_TRUE(Reports().empty());
}

TEST_F(SequentialGeneratorTest, RealizingFromTheMiddleOfAGroupGrowsBothWays) {
  UseHeaders();
  // Element 11 is mid-group, so the first entry is its item alone. The three earlier steps add 10,
  // h10 and then 9.
  Do([&] { generator_.RealizeFirst(11); });
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Do([&] { return generator_.RealizePrevious(); }));
  EXPECT_EQ(Entries(), "9 h10 10 11");
  // All four entries are live: none was pushed out, so the window spans positions 0 to 3.
  EXPECT_EQ(generator_.GetHeadIndex(), 0);
  EXPECT_EQ(generator_.GetTailIndex(), 3);
}

struct PreviousCase {
  const char* name;
  bool headers;
  bool answer;
  const char* entries;
};

class RealizePreviousAtZeroTest : public SequentialGeneratorTest, public ::testing::WithParamInterface<PreviousCase> {};

TEST_P(RealizePreviousAtZeroTest, MakesTheHeaderOfElementZeroOnlyWithHeaders) {
  // The override is attached, but grouping is not yet set. So RealizeFirst(0) gives item 0 without
  // a header.
  generator_.ExtendCanCreateHeaders.Connect(static_cast<SequentialGeneratorTest*>(this),
                                            &SequentialGeneratorTest::CanCreateHeaders);
  Do([&] { generator_.RealizeFirst(0); });
  // Headers come into use only now: the first entry is the item of element 0.
  if (GetParam().headers)
    generator_.ScriptGroupFunction.Connect(static_cast<SequentialGeneratorTest*>(this), &SequentialGeneratorTest::Tens);
  // With grouping set at this point, the missing header of element 0 is added in front and the
  // call returns true. Without grouping there is nothing before element 0, so it returns false.
  EXPECT_EQ(Do([&] { return generator_.RealizePrevious(); }), GetParam().answer);
  EXPECT_EQ(Entries(), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(Cases, RealizePreviousAtZeroTest,
                         ::testing::Values(PreviousCase{"with_headers", true, true, "h0 0"},
                                           PreviousCase{"without_headers", false, false, "0"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SequentialGeneratorTest, RealizeNextAfterAHeaderRealizesItsElement) {
  UseHeaders();
  // Element 10 starts a group, so realizing from it gives only the header. The following test
  // checks that the next step adds the element.
  Do([&] { generator_.RealizeFirst(10); });
  ASSERT_EQ(Entries(), "h10");
  RealizeNext(1);
  EXPECT_EQ(Entries(), "h10 10");
}

struct HeadersInUseCase {
  const char* name;
  bool canCreateListener;
  bool setsHandled;
  bool groupListener;
  bool headers;
};

class HeadersInUseTest : public SequentialGeneratorTest, public ::testing::WithParamInterface<HeadersInUseCase> {
 public:
  // This sets the result but never the handled flag, so the generator does not take the answer.
  void Unhandled(Flag result, Flag) { result.set(true); }
};

TEST_P(HeadersInUseTest, NeedTheOverrideHandledAndAGroupingFunction) {
  const auto& c = GetParam();
  // The cases pick which half of the header setup is present: a handled override, an unhandled
  // one, or none, with or without grouping.
  if (c.canCreateListener && c.setsHandled) {
    generator_.ExtendCanCreateHeaders.Connect(static_cast<SequentialGeneratorTest*>(this),
                                              &SequentialGeneratorTest::CanCreateHeaders);
  } else if (c.canCreateListener) {
    generator_.ExtendCanCreateHeaders.Connect(static_cast<HeadersInUseTest*>(this), &HeadersInUseTest::Unhandled);
  }
  if (c.groupListener)
    generator_.ScriptGroupFunction.Connect(static_cast<SequentialGeneratorTest*>(this), &SequentialGeneratorTest::Tens);
  Do([&] { generator_.RealizeFirst(8); });
  RealizeNext(3);
  // From 8 with three steps, headers give "8 9 h10 10". Without headers the steps reach 11
  // instead.
  EXPECT_EQ(Entries(), c.headers ? "8 9 h10 10" : "8 9 10 11");
  EXPECT_TRUE(Reports().empty());
}

// Only "all" has both a handled override and a grouping function, so it is the only case that
// shows headers.
INSTANTIATE_TEST_SUITE_P(Cases, HeadersInUseTest,
                         ::testing::Values(HeadersInUseCase{"all", true, true, true, true},
                                           HeadersInUseCase{"not_handled", true, false, true, false},
                                           HeadersInUseCase{"no_override", false, false, true, false},
                                           HeadersInUseCase{"no_grouping", true, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SequentialGeneratorTest, GrowingBackBeforeTheDelayKeepsTheMarkedRows) {
  Do([&] { generator_.RealizeFirst(0); });
  RealizeNext(4);
  MakeAll();
  nuvex::IListItem* first = generator_.GetRealizedItem(0);
  // Shrinking from the head marks entries instead of giving them up. Two shrinks leave 0 and 1
  // pending, and the window is 2 to 4.
  EXPECT_TRUE(Do([&] { return generator_.UnrealizeHead(); }));
  EXPECT_TRUE(Do([&] { return generator_.UnrealizeHead(); }));
  EXPECT_EQ(Entries(), "~0 ~1 2 3 4");
  // 999 ms is within the delay, so the pass pumped here gives up nothing.
  clock_.Advance(999);
  loop_.Pump(1);
  CheckInvariants();
  // Growing back over marked entries takes them into the window again and keeps their rows. Entry
  // 0 still has the row it had before.
  EXPECT_TRUE(Do([&] { return generator_.RealizePrevious(); }));
  EXPECT_TRUE(Do([&] { return generator_.RealizePrevious(); }));
  EXPECT_EQ(Entries(), "0 1 2 3 4");
  EXPECT_EQ(generator_.GetRealizedItem(0), first);
  // After the entries are back in the window, no later pass destroys any row, however late it
  // runs.
  clock_.Advance(5000);
  PumpPasses();
  EXPECT_EQ(destroyed_, 0);
}

TEST_F(SequentialGeneratorTest, MarkedRowsGoOnlyAfterTheDelay) {
  Do([&] { generator_.RealizeFirst(0); });
  RealizeNext(5);
  MakeAll();
  // Two head shrinks and one tail shrink, all at the same tick, mark 0, 1 and 5.
  for (int i = 0; i < 2; ++i) Do([&] { return generator_.UnrealizeHead(); });
  Do([&] { return generator_.UnrealizeTail(); });
  // Exactly 1000 ms is not enough: the pass leaves all three marked.
  clock_.Advance(1000);
  loop_.Pump(1);
  EXPECT_EQ(Entries(), "~0 ~1 2 3 4 ~5");
  // At 1001 ms all three are given up. Their rows are destroyed and leave the host's container,
  // which keeps the three live rows.
  clock_.Advance(1);
  PumpPasses();
  EXPECT_EQ(Entries(), "2 3 4");
  EXPECT_EQ(destroyed_, 3);
  EXPECT_EQ(host_.GetItemContainer().GetChildren().size(), 3u);
}

TEST_F(SequentialGeneratorTest, DelayHintsHoldPassesBack) {
  Do([&] { generator_.RealizeFirst(0); });
  RealizeNext(2);
  // While the delay hint is held, shrinking queues no pass, even after 2000 ms on the clock.
  generator_.BeginDelayVirtualization();
  Do([&] { return generator_.UnrealizeHead(); });
  EXPECT_EQ(dispatcher_.QueuedCount(), 0u);
  clock_.Advance(2000);
  // Ending the hint lets the pass run, and the entry that has been marked past the delay is given
  // up.
  generator_.EndDelayVirtualization();
  PumpPasses();
  EXPECT_EQ(Entries(), "1 2");
  // This End has no matching Begin. It yields exactly one assertion report and has no further
  // effect.
  generator_.EndDelayVirtualization();
  EXPECT_EQ(Reports(),
            std::vector<std::string>{
                "Assertion failed: m_HintDelayVirtualization > 0, file ListSequentialGenerator, line 693"});
}

class WrappingClockTest : public SequentialGeneratorTest {
 protected:
  // The start is 256 ticks before the 32-bit tick count wraps.
  WrappingClockTest() : SequentialGeneratorTest(0xFFFFFF00u) {}
};

TEST_F(WrappingClockTest, TheDelayIsCountedAcrossTheTickCountWrap) {
  Do([&] { generator_.RealizeFirst(0); });
  RealizeNext(2);
  Do([&] { return generator_.UnrealizeHead(); });
  clock_.Advance(600);  // past the wrap, 600 ms after the shrink
  loop_.Pump(1);
  EXPECT_EQ(Entries(), "~0 1 2");
  // 600 + 401 = 1001 ms since the shrink, past the delay even though the tick count wrapped. So
  // the elapsed time is counted across the wrap.
  clock_.Advance(401);
  PumpPasses();
  EXPECT_EQ(Entries(), "1 2");
}

TEST_F(SequentialGeneratorTest, ImmediateVirtualizationGivesUpAtOnceAndCancelsTheQueuedPass) {
  Do([&] { generator_.RealizeFirst(0); });
  RealizeNext(3);
  MakeAll();
  // The entries are 0 to 3. The tail shrink marks 3 and queues one pass.
  Do([&] { return generator_.UnrealizeTail(); });
  ASSERT_EQ(dispatcher_.QueuedCount(), 1u);
  // Turning immediate virtualization on gives up the marked entry at once, so one row is destroyed
  // with no pass run.
  Do([&] { generator_.SetImmediateVirtualization(true); });
  EXPECT_EQ(Entries(), "0 1 2");
  EXPECT_EQ(destroyed_, 1);
  // The pass queued before no longer stays queued.
  loop_.Pump(1);
  EXPECT_EQ(dispatcher_.QueuedCount(), 0u);
  // In immediate mode a shrink gives the entry up at once, without waiting for a pass.
  Do([&] { return generator_.UnrealizeHead(); });
  EXPECT_EQ(Entries(), "1 2");
}

struct InsertCase {
  const char* name;
  bool headers;
  // The test realizes `first`, grows `grow` times and shrinks from the head `shrinkHead` times. It
  // then inserts `values` at `at` and expects `entries` and the window `head` to `tail`.
  int first;  // realized first
  int grow;   // RealizeNext times
  int shrinkHead;
  uint32_t at;
  std::vector<int> values;
  std::string entries;
  int32_t head;
  int32_t tail;
};

class InsertTest : public SequentialGeneratorTest, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(InsertTest, EntriesFollowInsertedElements) {
  const auto& c = GetParam();
  if (c.headers) UseHeaders();
  Do([&] { generator_.RealizeFirst(c.first); });
  RealizeNext(c.grow);
  for (int i = 0; i < c.shrinkHead; ++i) Do([&] { return generator_.UnrealizeHead(); });
  // The insertion fires the collection's change signal, which the generator follows. The host
  // hears of it too, as the last line checks.
  Do([&] { numbers_->Insert(c.at, c.values); });
  EXPECT_EQ(Entries(), c.entries);
  EXPECT_EQ(generator_.GetHeadIndex(), c.head);
  EXPECT_EQ(generator_.GetTailIndex(), c.tail);
  EXPECT_EQ(host_.changes.back(), "added " + std::to_string(c.at) + " " + std::to_string(c.values.size()));
}

// For example, middle_without_headers goes from "~2 3 4 5" (window 1..3) to inserting 40 and 41 at
// index 4. That gives "~2 3 4 5 6 7" with window 1..5. The inserted elements get live entries, and
// the old 4 and 5 move to 6 and 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsertTest,
    ::testing::Values(InsertCase{"middle_without_headers", false, 2, 3, 1, 4, {40, 41}, "~2 3 4 5 6 7", 1, 5},
                      InsertCase{"middle_new_group", true, 8, 3, 0, 9, {15, 16}, "8 h9 9 10 h11 11 h12 12", 0, 7},
                      InsertCase{"at_the_head", false, 2, 3, 2, 4, {40}, "~2 ~3 ~4 5 6", 3, 4},
                      InsertCase{"before_the_range", false, 2, 2, 0, 0, {50}, "3 4 5", 0, 2},
                      InsertCase{"before_a_header_that_joins", true, 10, 1, 0, 10, {15}, "11", 0, 0},
                      InsertCase{"after_the_range", false, 0, 2, 0, 20, {7}, "0 1 2", 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

struct RemoveCase {
  const char* name;
  bool headers;
  int first;
  int grow;
  int shrinkHead;
  uint32_t at;
  uint32_t count;
  std::string entries;
};

class RemoveTest : public SequentialGeneratorTest, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(RemoveTest, MarkedEntriesGoFirstThenTheRemovedOnesAndTheHeaderIsFixed) {
  const auto& c = GetParam();
  if (c.headers) UseHeaders();
  // The test realizes, makes all rows and shrinks as in the insert cases. It then removes `count`
  // elements at `at` and expects `entries`.
  Do([&] { generator_.RealizeFirst(c.first); });
  RealizeNext(c.grow);
  MakeAll();
  for (int i = 0; i < c.shrinkHead; ++i) Do([&] { return generator_.UnrealizeHead(); });
  Do([&] { numbers_->Remove(c.at, c.count); });
  EXPECT_EQ(Entries(), c.entries);
  // GoogleTest builds the message only when the check fails, so front() is only taken from a
  // non-empty list.
  EXPECT_TRUE(Reports().empty()) << Reports().front();
  EXPECT_EQ(host_.changes.back(), "removed " + std::to_string(c.at) + " " + std::to_string(c.count));
}

// In marked_then_removed, "~0 ~1 2 3 4" first loses the marked 0 and 1. Removing element 3 then
// drops its entry, and old 4 becomes 3, leaving "2 3".
INSTANTIATE_TEST_SUITE_P(Cases, RemoveTest,
                         ::testing::Values(RemoveCase{"marked_then_removed", false, 0, 4, 2, 3, 1, "2 3"},
                                           RemoveCase{
                                               "group_start_removed_header_moves", true, 9, 3, 0, 10, 1, "9 h10 10"},
                                           RemoveCase{"header_follows_removed", true, 8, 5, 0, 9, 1, "8 h9 9 10 11"},
                                           RemoveCase{"before_the_range", false, 5, 2, 0, 0, 2, "3 4 5"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ClearingCase {
  const char* name;
  std::function<void(Numbers&)> change;
  std::string told;
};

class ClearingChangeTest : public SequentialGeneratorTest, public ::testing::WithParamInterface<ClearingCase> {};

TEST_P(ClearingChangeTest, ClearsEveryEntryAndPassesTheChangeOn) {
  UseHeaders();
  // With headers, realizing from 9 and growing twice gives "9 h10 10", three entries, each given a
  // row below.
  Do([&] { generator_.RealizeFirst(9); });
  RealizeNext(2);
  MakeAll();
  // Replace, move and reset each clear every entry. The generator destroys all three rows and
  // passes exactly this one change to the host.
  Do([&] { GetParam().change(*numbers_); });
  EXPECT_EQ(generator_.GetRealizedCount(), 0u);
  EXPECT_EQ(destroyed_, 3);
  EXPECT_EQ(host_.changes, std::vector<std::string>{GetParam().told});
}

INSTANTIATE_TEST_SUITE_P(Cases, ClearingChangeTest,
                         ::testing::Values(ClearingCase{"replace", [](Numbers& n) { n.Replace(3, 7); }, "replaced 3 1"},
                                           ClearingCase{"move", [](Numbers& n) { n.Move(1, 4); }, "moved 1 4"},
                                           ClearingCase{"reset", [](Numbers& n) { n.Sort(); }, "reset"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AssertCase {
  const char* name;
  std::function<void(SequentialGeneratorTest&)> call;
  std::vector<std::string> reports;
};

// The report as the engine's header ListSequentialGenerator makes it.
std::string HeaderReport(const std::string& text, int line) {
  // This builds the text as `Reports` receives it, so each case's expectation lists every report,
  // in order.
  return "Assertion failed: " + text + ", file ListSequentialGenerator, line " + std::to_string(line);
}

// Entries 0 1 2, the first or the last of them left outside the live window
// but no longer marked to be given up.
void UnmarkedHead(SequentialGeneratorTest& t) {
  t.generator_.RealizeFirst(0);
  t.generator_.RealizeNext();
  t.generator_.RealizeNext();
  t.generator_.UnrealizeHead();
  // Removing the mark leaves entry 0 outside the window without being pending. This breaks the
  // invariant that the immediate and removal cases expect to be reported.
  t.generator_.SetRealizedEntryPending(0, false);
}
void UnmarkedTail(SequentialGeneratorTest& t) {
  t.generator_.RealizeFirst(0);
  t.generator_.RealizeNext();
  t.generator_.RealizeNext();
  t.generator_.UnrealizeTail();
  // This is the same as UnmarkedHead, but for the tail entry 2.
  t.generator_.SetRealizedEntryPending(2, false);
}

// A generator that serves no list and goes while it still holds what
// `keep` left in it.
void DestroyedHolding(SequentialGeneratorTest& t, const std::function<void(Generator&)>& keep) {
  // This generator is never initialized, and its rows come from MakeLeftRow, so the fixture owns
  // them. Destroying it while it still holds entries is what gets reported.
  auto generator = std::make_unique<Generator>(t.numbers_.get());
  generator->ExtendInternalCreateNode.Connect(&t, &SequentialGeneratorTest::MakeLeftRow);
  generator->ExtendInternalCreateHeader.Connect(&t, &SequentialGeneratorTest::MakeLeftRow);
  keep(*generator);
  generator.reset();
}
// The same, once the first entry's row was made and then pooled when its
// element was removed: a header with headers in use, else an item.
void DestroyedPoolingTheFirstRow(SequentialGeneratorTest& t, bool headers) {
  DestroyedHolding(t, [&t, headers](Generator& g) {
    if (headers) {
      g.ExtendCanCreateHeaders.Connect(&t, &SequentialGeneratorTest::CanCreateHeaders);
      g.ScriptGroupFunction.Connect(&t, &SequentialGeneratorTest::Tens);
    }
    // With pooling on, removing element 0 puts its made row in the pool instead of destroying it.
    // With headers that row is the header h0, without headers it is item 0.
    g.SetRecycleItems(true);
    g.SetRecycleHeaders(true);
    g.RealizeFirst(0);
    g.GetRealizedItem(0);
    t.numbers_->Remove(0, 1);
  });
}

class GeneratorAssertTest : public SequentialGeneratorTest, public ::testing::WithParamInterface<AssertCase> {};

TEST_P(GeneratorAssertTest, ReportsTheBrokenPreconditionWithTheHeaderAndLineAndCarriesOn) {
  // Each case runs its call straight on the generator, not through Do, so no invariant checks run
  // in between.
  GetParam().call(*this);
  EXPECT_EQ(Reports(), GetParam().reports);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GeneratorAssertTest,
    ::testing::Values(AssertCase{"destroyed_with_entries",
                                 [](SequentialGeneratorTest& t) {
                                   DestroyedHolding(t, [](Generator& g) { g.RealizeFirst(0); });
                                 },
                                 {HeaderReport("m_RealizedItems.empty()", 72)}},
                      AssertCase{"destroyed_with_pooled_item",
                                 [](SequentialGeneratorTest& t) { DestroyedPoolingTheFirstRow(t, false); },
                                 {HeaderReport("m_RecycledItems.empty()", 73)}},
                      AssertCase{"destroyed_with_pooled_header",
                                 [](SequentialGeneratorTest& t) { DestroyedPoolingTheFirstRow(t, true); },
                                 {HeaderReport("m_RecycledHeaders.empty()", 74)}},
                      AssertCase{"initialized_twice",
                                 [](SequentialGeneratorTest& t) {
                                   // The fixture constructor has already initialized this
                                   // generator.
                                   t.generator_.Initialize(&t.host_, &t.stage_, t.movie_->GetLibrary());
                                 },
                                 {HeaderReport("!m_Initialized", 84)}},
                      AssertCase{"initialized_with_nothing",
                                 [](SequentialGeneratorTest& t) {
                                   t.generator_.Uninitialize();
                                   // Each null argument gives its own report.
                                   t.generator_.Initialize(nullptr, nullptr, nullptr);
                                 },
                                 {HeaderReport("pHost != NULL", 91),
                                  HeaderReport("pPlatform != NULL", 92),
                                  HeaderReport("pLibrary != NULL", 93)}},
                      AssertCase{"uninitialized_twice",
                                 [](SequentialGeneratorTest& t) {
                                   t.generator_.Uninitialize();
                                   t.generator_.Uninitialize();
                                 },
                                 {HeaderReport("m_Initialized", 106)}},
                      AssertCase{"first_out_of_range",
                                 [](SequentialGeneratorTest& t) { t.generator_.RealizeFirst(30); },
                                 {HeaderReport("Index >= 0 && Index < GetCount()", 165)}},
                      AssertCase{"first_negative",
                                 [](SequentialGeneratorTest& t) { t.generator_.RealizeFirst(-1); },
                                 {HeaderReport("Index >= 0 && Index < GetCount()", 165)}},
                      AssertCase{"previous_empty",
                                 [](SequentialGeneratorTest& t) { t.generator_.RealizePrevious(); },
                                 {HeaderReport("m_RealizedItems.size() != 0", 224)}},
                      AssertCase{"next_empty",
                                 [](SequentialGeneratorTest& t) { t.generator_.RealizeNext(); },
                                 {HeaderReport("m_RealizedItems.size() != 0", 287)}},
                      // The collection tells of elements it never added: the tail entry
                      // then stands beyond the collection's end.
                      AssertCase{"next_after_a_tail_beyond_the_end",
                                 [](SequentialGeneratorTest& t) {
                                   t.generator_.RealizeFirst(29);
                                   // The signal is fired directly, so the collection still holds
                                   // 30 elements while the generator moves entry 29 to 34.
                                   t.numbers_->ItemsAdded.Fire(0, 5);
                                   t.generator_.RealizeNext();
                                 },
                                 {HeaderReport("CurrentTail.Index < GetCount()", 299)}},
                      AssertCase{"end_delay_unbalanced",
                                 [](SequentialGeneratorTest& t) { t.generator_.EndDelayVirtualization(); },
                                 {HeaderReport("m_HintDelayVirtualization > 0", 693)}},
                      // The grouping function leaves during an insertion that still
                      // groups two more elements.
                      AssertCase{"grouping_function_gone",
                                 [](SequentialGeneratorTest& t) {
                                   t.UseHeaders();
                                   t.generator_.RealizeFirst(5);
                                   t.generator_.RealizeNext();
                                   t.generator_.RealizeNext();
                                   t.generator_.ScriptGroupFunction.Disconnect(&t, &SequentialGeneratorTest::Tens);
                                   // After this, the insertion of two elements needs more grouping
                                   // calls than TensOnce answers. Both later calls find no
                                   // function and report.
                                   t.generator_.ScriptGroupFunction.Connect(&t, &SequentialGeneratorTest::TensOnce);
                                   t.numbers_->Insert(6, {100, 101});
                                 },
                                 {HeaderReport("ScriptGroupFunction.IsSet()", 756),
                                  HeaderReport("ScriptGroupFunction.IsSet()", 756)}},
                      AssertCase{"immediate_without_entries",
                                 [](SequentialGeneratorTest& t) { t.generator_.SetImmediateVirtualization(true); },
                                 {HeaderReport("m_RealizedItems.size() > 0", 876),
                                  HeaderReport("m_TailIndex == m_RealizedItems.size() - 1", 878)}},
                      AssertCase{"immediate_with_an_unmarked_head",
                                 [](SequentialGeneratorTest& t) {
                                   UnmarkedHead(t);
                                   t.generator_.SetImmediateVirtualization(true);
                                 },
                                 {HeaderReport("m_HeadIndex == 0", 877)}},
                      AssertCase{"immediate_with_an_unmarked_tail",
                                 [](SequentialGeneratorTest& t) {
                                   UnmarkedTail(t);
                                   t.generator_.SetImmediateVirtualization(true);
                                 },
                                 {HeaderReport("m_TailIndex == m_RealizedItems.size() - 1", 878)}},
                      AssertCase{"removal_with_an_unmarked_head",
                                 [](SequentialGeneratorTest& t) {
                                   UnmarkedHead(t);
                                   // Even a removal far past the entries checks the window and
                                   // reports the unmarked head, both through its own check and
                                   // through the immediate one.
                                   t.numbers_->Remove(29, 1);
                                 },
                                 {HeaderReport("m_HeadIndex == 0", 877), HeaderReport("m_HeadIndex == 0", 1329)}},
                      AssertCase{"removal_with_an_unmarked_tail",
                                 [](SequentialGeneratorTest& t) {
                                   UnmarkedTail(t);
                                   // This is the same as the case above, but with the unmarked
                                   // tail.
                                   t.numbers_->Remove(29, 1);
                                 },
                                 {HeaderReport("m_TailIndex == m_RealizedItems.size() - 1", 878),
                                  HeaderReport("m_TailIndex == m_RealizedItems.size() - 1", 1330)}},
                      // The collection tells of elements it never added, then of one
                      // removed: the entry moves back but still lies beyond the end.
                      AssertCase{"removal_leaving_an_entry_beyond_the_end",
                                 [](SequentialGeneratorTest& t) {
                                   t.generator_.RealizeFirst(29);
                                   // Entry 29 moves to 34. The removal then moves it back to 33,
                                   // which is still beyond the 30 elements.
                                   t.numbers_->ItemsAdded.Fire(0, 5);
                                   t.numbers_->ItemsRemoved.Fire(0, 1);
                                 },
                                 {HeaderReport("It->Index < GetCount()", 1364)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SequentialGeneratorTest, SizesAreMeasuredOnceByTheOverrideOrTakenFromTheDefaults) {
  UseHeaders();
  Do([&] { generator_.RealizeFirst(0); });
  RealizeNext(1);
  const nuvex::Vector3F area{480, 536, 0}, item{480, 60, 0}, header{480, 20, 0};
  // Entry 0 is the header h0 and gets the header default. Entry 1 is item 0 and gets the item
  // default.
  EXPECT_EQ(generator_.GetRealizedItemSize(0, area, item, header), header);
  EXPECT_EQ(generator_.GetRealizedItemSize(1, area, item, header), item);
  generator_.ExtendInternalGetItemSize.Connect(static_cast<SequentialGeneratorTest*>(this),
                                               &SequentialGeneratorTest::Measure);
  EXPECT_EQ(generator_.GetRealizedItemSize(1, area, item, header), item);  // kept from before
  // Invalidating entry 1 drops its stored size, so the next call asks the override, which was
  // attached after the first measurement.
  generator_.InvalidateRealizedItemSize(1);
  // The override hears the entry's position, not the element's index.
  EXPECT_EQ(generator_.GetRealizedItemSize(1, area, item, header), (nuvex::Vector3F{1, 2, 3}));
}

TEST_F(SequentialGeneratorTest, FocusFollowsTheEntryAcrossGrowthAndRemoval) {
  Do([&] { generator_.RealizeFirst(3); });
  RealizeNext(2);
  // Focus is held by position, and the focused row shows as selected.
  generator_.SetFocusedIndex(0);
  nuvex::IListItem* focused = generator_.GetRealizedItem(0);
  EXPECT_TRUE(focused->IsSelected());
  // Growing at the front adds element 2 before the focused entry, so the focus moves to position 1
  // and stays on element 3.
  Do([&] { return generator_.RealizePrevious(); });
  EXPECT_EQ(generator_.GetFocusedIndex(), 1);
  // Clearing focus takes the selection off the row that had it.
  generator_.SetFocusedIndex(-1);
  EXPECT_FALSE(focused->IsSelected());
}

TEST_F(SequentialGeneratorTest, UninitializeGivesUpEveryRowAndPooledRow) {
  // With pooling on, the pass can keep the given-up row in the pool instead of destroying it
  // outright.
  generator_.SetRecycleItems(true);
  Do([&] { generator_.RealizeFirst(0); });
  RealizeNext(3);
  MakeAll();
  Do([&] { return generator_.UnrealizeHead(); });
  clock_.Advance(1001);
  PumpPasses();
  ASSERT_EQ(destroyed_, 1);
  // Uninitialize gives up the three live rows and any pooled row. That brings the count to all
  // four rows made, and the host's container is left empty.
  generator_.Uninitialize();
  EXPECT_EQ(destroyed_, 4);
  EXPECT_EQ(host_.GetItemContainer().GetChildren().size(), 0u);
  EXPECT_TRUE(Reports().empty());
}

struct MarkCase {
  const char* name;
  bool keepMark;
  const char* entries;
  int destroyed;
};

class EntryMarkTest : public SequentialGeneratorTest, public ::testing::WithParamInterface<MarkCase> {};

// A pass gives up marked entries at the ends only: taking the mark from the
// first one keeps it, and with it the entries behind it.
TEST_P(EntryMarkTest, OnlyEntriesStillMarkedAreGivenUp) {
  Do([&] { generator_.RealizeFirst(0); });
  RealizeNext(4);
  MakeAll();
  for (int i = 0; i < 2; ++i) Do([&] { return generator_.UnrealizeHead(); });
  // This step is not run through Do. When the mark is taken off, entry 0 lies outside the window
  // unmarked, which CheckInvariants would flag. The loop below pumps without checks for the same
  // reason.
  generator_.SetRealizedEntryPending(0, GetParam().keepMark);
  clock_.Advance(1001);
  while (dispatcher_.QueuedCount() > 0) loop_.Pump(1);
  EXPECT_EQ(Entries(), GetParam().entries);
  EXPECT_EQ(destroyed_, GetParam().destroyed);
}

// When kept, both marked entries go and two rows are destroyed. When taken away, the pass stops at
// the unmarked first entry, and entry 1 stays marked behind it.
INSTANTIATE_TEST_SUITE_P(Cases, EntryMarkTest,
                         ::testing::Values(MarkCase{"kept", true, "2 3 4", 2},
                                           MarkCase{"taken_away", false, "0 ~1 2 3 4", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Notes the rows made and given up through the operations a generator of
// its own kind may replace.
class RowNotingGenerator : public Generator {
 public:
  using Generator::Generator;
  // This records each create and destroy call in order, then hands the call to the base.
  std::vector<std::string> calls;

 protected:
  nuvex::IListItem* CreateItem(int* data) override {
    calls.push_back("create item " + std::to_string(*data));
    return Generator::CreateItem(data);
  }
  nuvex::IListItem* CreateHeader(int* data) override {
    calls.push_back("create header " + std::to_string(*data));
    return Generator::CreateHeader(data);
  }
  void DestroyItem(nuvex::IListItem* item) override {
    calls.push_back("destroy item");
    Generator::DestroyItem(item);
  }
  void DestroyHeader(nuvex::IListItem* header) override {
    calls.push_back("destroy header");
    Generator::DestroyHeader(header);
  }
};

TEST_F(SequentialGeneratorTest, RowsAreMadeAndGivenUpThroughTheNamedOperations) {
  // This generator stands apart from the fixture's generator and its Destroyed counter, so it is
  // initialized here and uninitialized at the end.
  RowNotingGenerator generator(numbers_.get());
  auto* self = static_cast<SequentialGeneratorTest*>(this);
  generator.ExtendInternalCreateNode.Connect(self, &SequentialGeneratorTest::MakeRow);
  generator.ExtendInternalCreateHeader.Connect(self, &SequentialGeneratorTest::MakeRow);
  generator.ExtendCanCreateHeaders.Connect(self, &SequentialGeneratorTest::CanCreateHeaders);
  generator.ScriptGroupFunction.Connect(self, &SequentialGeneratorTest::Tens);
  generator.Initialize(&host_, &stage_, movie_->GetLibrary());
  // From 9 with headers, the steps give "9 h10 10".
  generator.RealizeFirst(9);
  generator.RealizeNext();
  generator.RealizeNext();
  for (uint32_t p = 0; p < generator.GetRealizedCount(); ++p) generator.GetRealizedItem(p);
  // In immediate mode each tail shrink destroys its row at once. First item 10 goes, then the
  // header h10 of element 10.
  generator.SetImmediateVirtualization(true);
  generator.UnrealizeTail();
  generator.UnrealizeTail();
  // Rows are made only when asked for, in position order: item 9, header 10, item 10. They are
  // given up from the tail.
  EXPECT_EQ(generator.calls,
            (std::vector<std::string>{
                "create item 9", "create header 10", "create item 10", "destroy item", "destroy header"}));
  generator.Uninitialize();
}

}  // namespace
