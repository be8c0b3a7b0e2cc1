/*
 * Checks SequentialLibraryGenerator and LUASequentialGenerator over a 20-number collection from
 * the home movie fixture. Each test builds a generator, and the Realize helper initializes it
 * against the fixture's fake host and stage, realizes a run of entries and returns them as text.
 * The Tens callback is connected as the script grouping function and starts a new group at every
 * change of tens, but headers appear only once a header character is also set. Tests that
 * initialize a generator end with Uninitialize. CreateComponentFromLibrary is checked on its own
 * for a found character, a negative index and an unknown library.
 */
#include "foundation/lists/sequential_library_generator.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>
#include <string>
#include <vector>

#include "foundation/lists/lua_sequential_generator.h"
#include "tests/support/foundation/numbers_collection.h"
#include "tests/support/nuvex/engine_fixture.h"
#include "tests/support/nuvex/fake_list_host.h"

namespace {

using velora::testing::Numbers;
using velora::testing::Sequence;

// The numbers 0..19 in groups of ten, rows from the home movie's "Gizmos".
class LibrarySequentialTest : public velora::testing::HomeMovieTest {
 public:
  // Looks the character up by name in the Gizmos library and returns its index, the form that the
  // generator constructor and CreateComponentFromLibrary take.
  int32_t IndexOf(const char16_t* name) { return movie_->GetLibrary(u"Gizmos")->GetCharacter(name)->GetIndex(); }
  // Grouping callback: both script objects point at ints, and the result is nonzero when they fall
  // in different tens under integer division. For example, 9 and 10 give 0 and 1, so 10 opens a
  // group, while 10 and 11 both give 1.
  void Tens(zentrix::SwigScriptObject first, zentrix::SwigScriptObject second, out_param<int> result) {
    result.set(*static_cast<int*>(first.pointer) / 10 != *static_cast<int*>(second.pointer) / 10);
  }

  template <class Generator>
  std::string Realize(Generator& generator, int first, int next) {
    // Initialize must come before RealizeFirst; it hands the generator the host whose item
    // container receives rows, the stage and the movie library.
    generator.Initialize(&host_, &stage_, movie_->GetLibrary());
    generator.RealizeFirst(first);
    // Each RealizeNext adds one realized entry, and a header counts as one: first 9 and next 2
    // give "9 10 11" without headers but "9 h10 10" with them.
    for (int i = 0; i < next; ++i) generator.RealizeNext();
    std::string text;
    // Writes each realized position as its data index, with h before a header and - after an entry
    // that got no item object, separated by spaces.
    for (uint32_t p = 0; p < generator.GetRealizedCount(); ++p) {
      if (!text.empty()) text += ' ';
      if (generator.IsRealizedHeader(p)) text += 'h';
      text += std::to_string(generator.GetRealizedDataIndex(p));
      if (generator.GetRealizedItem(p) == nullptr) text += '-';
    }
    return text;
  }

  velora::testing::FakeListHost host_;
  // Held by intrusive_ptr in the fixture, so the collection outlives the generators that tests
  // build over it as locals.
  boost::intrusive_ptr<Numbers> numbers_{new Numbers(Sequence(20))};
};

// One run of the header test: a setup step, and the text expected from Realize(generator, 9, 2).
struct HeaderCase {
  const char* name;
  // Applied to the generator after construction.
  void (*configure)(nuvex::SequentialLibraryGenerator<int>&, nuvex::Movie*);
  std::string entries;
};

class HeaderComponentTest : public LibrarySequentialTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderComponentTest, HeadersNeedAHeaderCharacterBesidesTheGroupingFunction) {
  // Every row comes from the Recorder character of Gizmos.
  nuvex::SequentialLibraryGenerator<int> generator(numbers_.get(), movie_.get(), u"Gizmos", IndexOf(u"Recorder"));
  generator.ScriptGroupFunction.Connect(static_cast<LibrarySequentialTest*>(this), &LibrarySequentialTest::Tens);
  // The case's setup runs after the grouping function is connected, so the header component is the
  // only thing that differs between cases.
  GetParam().configure(generator, movie_.get());
  EXPECT_EQ(Realize(generator, 9, 2), GetParam().entries);
  generator.Uninitialize();
}

// Without a header component, the grouping function alone adds no header. An empty library name
// turns headers off again, and an unknown character name leaves the Request header in place.
INSTANTIATE_TEST_SUITE_P(Cases, HeaderComponentTest,
                         ::testing::Values(HeaderCase{"none", [](auto&, nuvex::Movie*) {}, "9 10 11"},
                                           HeaderCase{"by_name",
                                                      [](auto& g, nuvex::Movie* m) {
                                                        g.SetHeaderComponent(m, u"Gizmos", u"Request");
                                                      },
                                                      "9 h10 10"},
                                           HeaderCase{"switched_off_by_empty_library",
                                                      [](auto& g, nuvex::Movie* m) {
                                                        g.SetHeaderComponent(m, u"Gizmos", u"Request");
                                                        g.SetHeaderComponent(m, u"", u"Request");
                                                      },
                                                      "9 10 11"},
                                           HeaderCase{"unknown_name_keeps_the_previous",
                                                      [](auto& g, nuvex::Movie* m) {
                                                        g.SetHeaderComponent(m, u"Gizmos", u"Request");
                                                        g.SetHeaderComponent(m, u"Gizmos", u"NoSuchCharacter");
                                                      },
                                                      "9 h10 10"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LibrarySequentialTest, RowsShowTheItemCharacter) {
  nuvex::SequentialLibraryGenerator<int> generator(numbers_.get(), movie_.get(), u"Gizmos", IndexOf(u"Recorder"));
  Realize(generator, 0, 0);
  // The realized row must be a ComponentListItem that carries a clip, and exactly one child must
  // land in the fake host's container.
  auto* row = dynamic_cast<nuvex::ComponentListItem*>(generator.GetRealizedItem(0));
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->GetComponentClip(), nullptr);
  EXPECT_EQ(host_.GetItemContainer().GetChildren().size(), 1u);
  generator.Uninitialize();
}

TEST_F(LibrarySequentialTest, ScriptGeneratorWithoutCreateListenersMakesNoRows) {
  nuvex::LUASequentialGenerator<int> generator(numbers_.get());
  // Entries are realized for data 3, 4 and 5, but with no create listener connected none of them
  // gets an item object, so the container stays empty.
  EXPECT_EQ(Realize(generator, 3, 2), "3- 4- 5-");
  EXPECT_TRUE(host_.GetItemContainer().GetChildren().empty());
  generator.Uninitialize();
}

struct ComponentCase {
  const char* name;
  const char16_t* library;
  int32_t index;  // -2: the Recorder's
  bool clip;
};

class CreateComponentTest : public LibrarySequentialTest, public ::testing::WithParamInterface<ComponentCase> {};

TEST_P(CreateComponentTest, MakesARowWithTheCharacterOrWithoutAClip) {
  nuvex::LUASequentialGenerator<int> generator(numbers_.get());
  // Swaps the -2 marker for the Recorder's index, which IndexOf reads from the loaded movie.
  const int32_t index = GetParam().index == -2 ? IndexOf(u"Recorder") : GetParam().index;
  // The caller owns the returned row; unique_ptr deletes it at the end of the test.
  std::unique_ptr<nuvex::ComponentListItem> row(
      generator.CreateComponentFromLibrary(movie_.get(), GetParam().library, index));
  ASSERT_NE(row, nullptr);
  // A row comes back even when the lookup fails; only its clip tells a found character apart from
  // a negative index or an unknown library.
  EXPECT_EQ(row->GetComponentClip() != nullptr, GetParam().clip);
}

INSTANTIATE_TEST_SUITE_P(Cases, CreateComponentTest,
                         ::testing::Values(ComponentCase{"found", u"Gizmos", -2, true},
                                           ComponentCase{"negative_index", u"Gizmos", -1, false},
                                           ComponentCase{"no_library", u"Nowhere", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
