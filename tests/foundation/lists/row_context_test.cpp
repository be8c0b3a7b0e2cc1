// Rows that list generators make take the context of the list's item
// container: a row knows the list's movie from the moment it is made, before
// the list takes it, and a row made while the generator serves no list
// knows none.
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>
#include <memory>
#include <string>
#include <vector>

#include "foundation/lists/library_generator.h"
#include "foundation/lists/lua_sequential_generator.h"
#include "foundation/lists/sequential_library_generator.h"
#include "tests/support/foundation/numbers_collection.h"
#include "tests/support/nuvex/engine_fixture.h"
#include "tests/support/nuvex/fake_list_host.h"

namespace {

using velora::testing::Numbers;
using velora::testing::Sequence;

// A list under the home movie's GizmoDock that notes, for every row handed
// to it, the movie that row knew at that moment.
class ContextNotingHost : public velora::testing::FakeListHost {
 public:
  void AddItem(nuvex::IListItem& item) override {
    moviesSeen.push_back(item.GetAsset().GetMovie());
    FakeListHost::AddItem(item);
  }
  std::vector<nuvex::Movie*> moviesSeen;
};

class RowContextTest : public velora::testing::HomeMovieTest {
 public:
  // For the cases' functions.
  using HomeMovieTest::movie_;
  using HomeMovieTest::stage_;

  RowContextTest() { gizmoDock_->Attach(host_.GetItemContainer()); }

  int32_t Recorder() { return movie_->GetLibrary(u"Gizmos")->GetCharacter(u"Recorder")->GetIndex(); }
  nuvex::Library* Library() { return movie_->GetLibrary(); }

  // Every element opens a group.
  void EachAlone(zentrix::SwigScriptObject, zentrix::SwigScriptObject, out_param<int> result) { result.set(1); }
  // Makes the row with the script generator's own operation, as a script's
  // listener does, and notes what the row knew before handing it back.
  void MakeFromLibrary(zentrix::SwigScriptObject, out_param<nuvex::IListItem*> item, out_param<bool> handled) {
    nuvex::ComponentListItem* row = scriptGenerator_->CreateComponentFromLibrary(movie_.get(), u"Gizmos", Recorder());
    madeKnew_.push_back(row->GetMovie());
    item.set(row);
    handled.set(true);
  }

  ContextNotingHost host_;
  boost::intrusive_ptr<Numbers> numbers_{new Numbers(Sequence(5))};
  nuvex::LUASequentialGenerator<int>* scriptGenerator_ = nullptr;
  std::vector<nuvex::Movie*> madeKnew_;
};

struct RowCase {
  const char* name;
  // Makes one row of the kind the case names for `host_`.
  void (*make)(RowContextTest&);
};

class RowContextCaseTest : public RowContextTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(RowContextCaseTest, TheRowKnowsTheListsMovieBeforeTheListTakesIt) {
  GetParam().make(*this);
  ASSERT_EQ(host_.moviesSeen.size(), 1u);
  EXPECT_EQ(host_.moviesSeen[0], movie_.get());
}

void LibraryRow(RowContextTest& t, void (*configure)(nuvex::LibraryGenerator<int>&, nuvex::Movie*), bool last) {
  nuvex::LibraryGenerator<int> generator(nullptr, t.movie_.get(), u"Gizmos", t.Recorder());
  generator.SetCollection(t.numbers_.get());
  configure(generator, t.movie_.get());
  generator.Attach(&t.host_, &t.stage_, t.Library());
  generator.Realize(last ? generator.GetCount() - 1 : 0, nullptr);
  generator.Detach();
}

void SequentialRow(RowContextTest& t, bool header) {
  nuvex::SequentialLibraryGenerator<int> generator(t.numbers_.get(), t.movie_.get(), u"Gizmos", t.Recorder());
  if (header) {
    generator.SetHeaderComponent(t.movie_.get(), u"Gizmos", u"Request");
    generator.ScriptGroupFunction.Connect(&t, &RowContextTest::EachAlone);
  }
  generator.Initialize(&t.host_, &t.stage_, t.Library());
  generator.RealizeFirst(0);
  ASSERT_EQ(generator.IsRealizedHeader(0), header);
  generator.GetRealizedItem(0);
  generator.Uninitialize();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RowContextCaseTest,
    ::testing::Values(RowCase{"library_item",
                              [](RowContextTest& t) {
                                LibraryRow(
                                    t, [](auto&, nuvex::Movie*) {}, false);
                              }},
                      RowCase{"library_header",
                              [](RowContextTest& t) {
                                LibraryRow(
                                    t, [](auto& g, nuvex::Movie* m) { g.SetHeaderCharacter(m, u"Gizmos", 0); }, false);
                              }},
                      RowCase{"library_footer",
                              [](RowContextTest& t) {
                                LibraryRow(
                                    t, [](auto& g, nuvex::Movie* m) { g.SetFooterCharacter(m, u"Gizmos", 0); }, true);
                              }},
                      RowCase{"sequential_item", [](RowContextTest& t) { SequentialRow(t, false); }},
                      RowCase{"sequential_header", [](RowContextTest& t) { SequentialRow(t, true); }},
                      RowCase{"script_made",
                              [](RowContextTest& t) {
                                nuvex::LUASequentialGenerator<int> generator(t.numbers_.get());
                                t.scriptGenerator_ = &generator;
                                generator.ExtendInternalCreateNode.Connect(&t, &RowContextTest::MakeFromLibrary);
                                generator.Initialize(&t.host_, &t.stage_, t.Library());
                                generator.RealizeFirst(0);
                                generator.GetRealizedItem(0);
                                EXPECT_EQ(t.madeKnew_, std::vector<nuvex::Movie*>{t.movie_.get()});
                                generator.Uninitialize();
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RowContextTest, ARowMadeForNoListKnowsNoMovie) {
  nuvex::LUASequentialGenerator<int> generator(numbers_.get());
  std::unique_ptr<nuvex::ComponentListItem> row(
      generator.CreateComponentFromLibrary(movie_.get(), u"Gizmos", Recorder()));
  ASSERT_NE(row->GetComponentClip(), nullptr);
  EXPECT_EQ(row->GetMovie(), nullptr);
}

}  // namespace
