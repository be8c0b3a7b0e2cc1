// The engine's list driving a sequential generator, as the scene dump shows it.
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>
#include <string>

#include "foundation/lists/sequential_library_generator.h"
#include "platform/ce/time/clock.h"
#include "platform/nuvex/list_control.h"
#include "platform/nuvex/scene_dump.h"
#include "tests/support/foundation/numbers_collection.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"
#include "tests/support/nuvex/engine_fixture.h"
#include "tests/support/nuvex/list_rows.h"

namespace {

// Four rows of the numbers 0..29 in groups of ten, Recorder rows under
// Request headers, in the home movie's GizmoDock.
class SequentialListTest : public velora::testing::HomeMovieTest {
 public:
  // Attaches the list to the dock, and gives the generator its Request headers and Tens grouping
  // before any test hands it to the list.
  SequentialListTest() {
    gizmoDock_->Attach(list_);
    generator_.SetHeaderComponent(movie_.get(), u"Gizmos", u"Request");
    generator_.ScriptGroupFunction.Connect(this, &SequentialListTest::Tens);
  }
  // Detaches the generator while the list, stage and movie still exist, so the list gives its rows
  // back before any member is destroyed.
  ~SequentialListTest() override { list_.SetSequentialGenerator(nullptr, nullptr, nullptr); }

  // Same grouping as in the library generator test: nonzero when the two ints fall in different
  // tens, so 9 and 10 split and 10 and 11 do not.
  void Tens(zentrix::SwigScriptObject first, zentrix::SwigScriptObject second, out_param<int> result) {
    result.set(*static_cast<int*>(first.pointer) / 10 != *static_cast<int*>(second.pointer) / 10);
  }
  void Show(uint32_t first) {
    // The start is set before the generator is attached, so the generator's first layout begins at
    // it.
    list_.SetFirst(first);
    list_.SetSequentialGenerator(&generator_, &stage_, movie_->GetLibrary());
  }
  // The list's rows as the dump shows them, one "header N" or "item N" each.
  std::string Rows() { return velora::testing::ListRows(nuvex::DumpScene(*movie_)); }

  // Fake time against which the row release delay is measured; tests move it forward with Advance.
  ce::FakeClock clock_{5000};
  Dispatcher dispatcher_;
  // Runs the dispatcher's queued work only when a test pumps it.
  velora::testing::UiDispatcherLoop loop_{dispatcher_};
  boost::intrusive_ptr<velora::testing::Numbers> numbers_{new velora::testing::Numbers(velora::testing::Sequence(30))};
  nuvex::SequentialLibraryGenerator<int> generator_{numbers_.get(), movie_.get(), u"Gizmos", 0};
  nuvex::ListControl list_{4};
};

struct StartCase {
  const char* name;
  uint32_t first;
  std::string rows;
};

class SequentialListStartTest : public SequentialListTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(SequentialListStartTest, FillsTheViewAfterTheStartThenBeforeIt) {
  // With four rows, start 8 shows item 8, item 9, then the header opening group 10 before item 10.
  // At 29 nothing follows the last number, so the rows before it fill the view.
  Show(GetParam().first);
  EXPECT_EQ(Rows(), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(Cases, SequentialListStartTest,
                         ::testing::Values(StartCase{"top", 0, "header 0;item 0;item 1;item 2;"},
                                           StartCase{"across_a_group", 8, "item 8;item 9;header 10;item 10;"},
                                           StartCase{"at_the_end", 29, "item 26;item 27;item 28;item 29;"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SequentialListTest, ScrollingGivesRowsUpAtOneEndAndRealizesAtTheOther) {
  Show(0);
  list_.SetFirst(2);
  EXPECT_EQ(Rows(), "item 1;item 2;item 3;item 4;");
  list_.SetFirst(1);
  EXPECT_EQ(Rows(), "item 0;item 1;item 2;item 3;");
  EXPECT_EQ(list_.GetChildren().size(), 6u);  // two wait for the release delay
  // Moves the fake clock just past the delay, then pumps one step at a time until only the four
  // shown rows remain.
  clock_.Advance(1001);
  while (list_.GetChildren().size() > 4) loop_.Pump(1);
  EXPECT_EQ(Rows(), "item 0;item 1;item 2;item 3;");
}

TEST_F(SequentialListTest, ChangesOfTheCollectionReachTheViewAtTheNextLayout) {
  Show(0);
  // -15 / 10 is -1 and 0 / 10 is 0, so the old first number, now at index 1, opens a group and is
  // shown under a header.
  numbers_->Insert(0, {-15});
  list_.Layout();
  EXPECT_EQ(Rows(), "header 1;item 1;item 2;item 3;");
  numbers_->Remove(1, 1);
  list_.Layout();
  EXPECT_EQ(Rows(), "item 1;item 2;item 3;item 4;");
  // After sorting, -15 sits at index 0 and 1 at index 1; their tens are -1 and 0, so each opens a
  // group with its own header.
  numbers_->Sort();
  list_.Layout();
  EXPECT_EQ(Rows(), "header 0;item 0;header 1;item 1;");
}

TEST_F(SequentialListTest, AGeneratorThatGoesTakesItsRowsAndTheListForgetsIt) {
  auto* own = new nuvex::SequentialLibraryGenerator<int>(numbers_.get(), movie_.get(), u"Gizmos", 0);
  list_.SetSequentialGenerator(own, &stage_, movie_->GetLibrary());
  ASSERT_EQ(list_.GetChildren().size(), 4u);
  // Deleting a generator that is still attached removes its rows from the list, and the list drops
  // its pointer; the fixture destructor's later detach relies on that.
  delete own;
  EXPECT_TRUE(list_.GetChildren().empty());
  EXPECT_EQ(Rows(), "");
}

// Given to a second list, a generator leaves the first, which forgets it: the
// first list's scrolling and its end no longer reach a generator that drives
// another list.
TEST_F(SequentialListTest, AGeneratorGivenToASecondListLeavesTheFirst) {
  Show(0);
  // A three-row list in the same dock, which takes over the fixture's generator.
  nuvex::ListControl second{3};
  gizmoDock_->Attach(second);
  second.SetSequentialGenerator(&generator_, &stage_, movie_->GetLibrary());
  ASSERT_TRUE(list_.GetChildren().empty());
  ASSERT_EQ(second.GetChildren().size(), 3u);
  // Scrolling and laying out the first list must realize nothing there and leave the second list's
  // rows untouched.
  list_.SetFirst(5);
  list_.Layout();
  EXPECT_TRUE(list_.GetChildren().empty());
  EXPECT_EQ(second.GetChildren().size(), 3u);
  list_.SetSequentialGenerator(nullptr, nullptr, nullptr);
  EXPECT_EQ(second.GetChildren().size(), 3u);
  // Detaches before second goes out of scope, since generator_ lives on in the fixture.
  second.SetSequentialGenerator(nullptr, nullptr, nullptr);
}

}  // namespace
