// The engine's list with a library generator behind it, as scripts and the
// scene dump see it.
#include "platform/nuvex/list_control.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>
#include <string>

#include "foundation/lists/library_generator.h"
#include "platform/ce/time/clock.h"
#include "platform/nuvex/scene_dump.h"
#include "tests/support/foundation/numbers_collection.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"
#include "tests/support/nuvex/engine_fixture.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Eight rows of the numbers 0..29 in the home movie's GizmoDock, each row a
// Recorder; the clock moves only when the test says.
class ListControlTest : public velora::testing::HomeMovieTest {
 protected:
  ListControlTest() {
    gizmoDock_->Attach(list_);
    generator_.SetCollection(numbers_.get());
    list_.SetGenerator(&generator_, &generator_, &stage_, movie_->GetLibrary());
  }
  ~ListControlTest() override { list_.SetGenerator(nullptr, nullptr, nullptr, nullptr); }

  std::string Scene() { return nuvex::DumpScene(*movie_); }
  // Runs dispatcher entries until the scene no longer shows the row.
  void PumpUntilGone(const std::string& row) {
    while (Scene().find(row) != std::string::npos) loop_.Pump(1);
  }

  ce::FakeClock clock_{5000};
  Dispatcher dispatcher_;
  velora::testing::UiDispatcherLoop loop_{dispatcher_};
  boost::intrusive_ptr<velora::testing::Numbers> numbers_{new velora::testing::Numbers(velora::testing::Sequence(30))};
  nuvex::LibraryGenerator<int> generator_{nullptr, movie_.get(), u"Gizmos", 0};
  nuvex::ListControl list_{8};
};

TEST_F(ListControlTest, ShowsTheRowsInViewAndReleasesThoseThatLeaveIt) {
  EXPECT_THAT(Scene(), HasSubstr("  list first=0 rows=8 selected=-1\n    item 0 Gizmos/Recorder\n"));
  EXPECT_THAT(Scene(), HasSubstr("    item 7 Gizmos/Recorder\n"));
  EXPECT_THAT(Scene(), Not(HasSubstr("item 8 ")));
  list_.SetSelectedIndex(20);
  list_.SetFirst(13);
  EXPECT_THAT(Scene(), HasSubstr("list first=13 rows=8 selected=20\n"));
  EXPECT_THAT(Scene(), HasSubstr("    item 20 Gizmos/Recorder\n"));
  // Rows 0..7 wait for the release delay, then go.
  EXPECT_THAT(Scene(), HasSubstr("    item 0 Gizmos/Recorder\n"));
  clock_.Advance(1001);
  PumpUntilGone("item 7 ");
  EXPECT_THAT(Scene(), Not(HasSubstr("item 0 ")));
  EXPECT_TRUE(generator_.GetRealizedItem(20)->IsSelected());
}

TEST_F(ListControlTest, ChangesOfTheCollectionLayTheListOutAtTheNextFrame) {
  numbers_->Remove(0, 25);
  EXPECT_THAT(Scene(), Not(HasSubstr("item 5 "))) << "the removed rows went at once";
  Frame();
  EXPECT_THAT(Scene(), HasSubstr("    item 4 Gizmos/Recorder\n"));
  EXPECT_THAT(Scene(), Not(HasSubstr("item 5 ")));
}

// Given to a second list, a generator leaves the first, which forgets it.
TEST_F(ListControlTest, AGeneratorGivenToASecondListLeavesTheFirst) {
  nuvex::ListControl second{3};
  gizmoDock_->Attach(second);
  second.SetGenerator(&generator_, &generator_, &stage_, movie_->GetLibrary());
  list_.SetFirst(5);
  list_.Layout();
  EXPECT_TRUE(list_.GetChildren().empty());
  EXPECT_EQ(second.GetChildren().size(), 3u);
  list_.SetGenerator(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(second.GetChildren().size(), 3u);
  second.SetGenerator(nullptr, nullptr, nullptr, nullptr);
}

}  // namespace
