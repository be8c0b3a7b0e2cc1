// The page source: pages of the configuration file with their preview
// movies, loaded once per path, and the files that fail the whole read.
#include "services/launcher/velora_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/base/exit_handlers.h"
#include "services/launcher/preview_movies.h"
#include "tests/support/foundation/utf16_file.h"
#include "tests/support/nuvex/engine_fixture.h"

namespace {

using namespace Zeq::Services::Launcher;

// The preview movie's files. Its library "Previews" has the character HomeIcon, and its locale
// table maps IDS_HOME and the empty key to texts. main.lua sets the global loaded, which shows
// whether the main script has run again.
const std::map<std::string, std::string> kPreviewMovie = {{"manifest.json", R"({
  "name": "Previews",
  "main": "main.lua",
  "docks": [],
  "libraries": [{"name": "Previews", "characters": [{"name": "HomeIcon", "script": "icon.lua"}]}],
  "locales": {"en-us": {"IDS_HOME": "Home screen", "": "No key"}}
})"},
                                                          {"main.lua", "loaded = true\n"},
                                                          {"icon.lua", "local clip = ...\n"}};

// One flattened page item; the defaulted == compares all five fields.
struct Listed {
  std::u16string name, page, component, library;
  int32_t index;
  bool operator==(const Listed&) const = default;
};

// Prints an item as name|page|component|library@index in failure messages.
void PrintTo(const Listed& l, std::ostream* out) {
  *out << ce::Utf16ToUtf8(l.name) << "|" << ce::Utf16ToUtf8(l.page) << "|" << ce::Utf16ToUtf8(l.component) << "|"
       << ce::Utf16ToUtf8(l.library) << "@" << l.index;
}

// Builds a Page whose first reference, "other", is a decoy and whose second, named referenceName,
// points at movie and HomeIcon. The damaged case passes "Icon_Selected" to show that the name must
// match exactly, case included.
std::string Page(const std::string& name, const std::string& title, const std::string& movie,
                 const std::string& referenceName = "icon_selected") {
  return "<Page Name=\"" + name + "\" Title=\"" + title + "\"><ComponentReference Name=\"other\" NuvexPath=\"x\" " +
         "Component=\"y\"/><ComponentReference Name=\"" + referenceName + "\" NuvexPath=\"" + movie +
         "\" Component=\"HomeIcon\"/></Page>";
}

// Puts pages into the first group "main" and adds a second group whose page "never" must not
// appear, since only the first group is read.
std::string Config(const std::string& pages) {
  return "<Velora NuvexPath=\"main.nuvex\"><Navigation><PageGroup Name=\"main\">" + pages +
         "</PageGroup><PageGroup Name=\"second\">" + Page("never", "Never", "previews.nuvex") +
         "</PageGroup></Navigation></Velora>";
}

class VeloraBuilderTest : public velora::testing::EngineTest {
 protected:
  // Builds the "previews" movie and copies it beside the configuration file, so that
  // "previews.nuvex" and "Shared\\second.nuvex" both resolve to it.
  void SetUp() override {
    const std::u16string built = BuildMovie("previews", kPreviewMovie);
    std::filesystem::create_directories(HostPath("Windows/Shared"));
    std::filesystem::copy_file(HostPath("Movies/previews.nuvex"), HostPath("Windows/previews.nuvex"));
    std::filesystem::copy_file(HostPath("Movies/previews.nuvex"), HostPath("Windows/Shared/second.nuvex"));
    ASSERT_FALSE(built.empty());
  }

  // Writes the bytes unchanged in binary mode; callers pass UTF-16 text from Utf16File, and the
  // "Missing" case writes no file at all.
  void WriteConfig(const std::string& bytes) {
    std::ofstream(HostPath("Windows/Velora.xml"), std::ios::binary) << bytes;
  }

  static std::vector<Listed> Contents(const std::vector<std::shared_ptr<VeloraItem>>& items) {
    std::vector<Listed> listed;
    for (const auto& item : items) {
      listed.push_back({std::u16string(item->GetName().view()),
                        std::u16string(item->GetPage().view()),
                        std::u16string(item->GetComponent().view()),
                        std::u16string(item->GetLibrary().view()),
                        item->GetIndex()});
    }
    return listed;
  }
};

TEST_F(VeloraBuilderTest, PagesOfTheFirstGroupInOrderWithTheirPreviews) {
  WriteConfig(velora::testing::Utf16File(Config(Page("home.page", "[[IDS_HOME]]", "previews.nuvex") +
                                                Page("brackets.page", "[[", "Shared\\second.nuvex") +
                                                Page("plain.page", "Plain [title]", "previews.nuvex"))));
  std::vector<std::shared_ptr<VeloraItem>> items;
  ASSERT_TRUE(VeloraBuilder().Read(items));
  // "[[IDS_HOME]]" is looked up as "Home screen" and "[[" gives the empty key's "No key", while
  // "Plain [title]" stays as written. Component and library come from the preview reference, and
  // the index follows page order.
  const std::vector<Listed> expected = {{u"Home screen", u"home.page", u"HomeIcon", u"Previews", 0},
                                        {u"No key", u"brackets.page", u"HomeIcon", u"Previews", 1},
                                        {u"Plain [title]", u"plain.page", u"HomeIcon", u"Previews", 2}};
  EXPECT_EQ(Contents(items), expected);
  const auto held = items[0];
  ASSERT_TRUE(VeloraBuilder().Read(items));
  EXPECT_EQ(Contents(items), expected);
  // A second read makes new items rather than refilling them, unlike ProgramBuilder.
  EXPECT_NE(items[0], held);
}

TEST_F(VeloraBuilderTest, APreviewSharedByPagesAndReadsIsLoadedOnce) {
  WriteConfig(velora::testing::Utf16File(
      Config(Page("a.page", "A", "previews.nuvex") + Page("b.page", "B", "previews.nuvex"))));
  std::vector<std::shared_ptr<VeloraItem>> items;
  ASSERT_TRUE(VeloraBuilder().Read(items));
  const auto first = PreviewMovies::Instance().Get(u"previews.nuvex");
  ASSERT_NE(first, nullptr);
  // Changes loaded so that, if the main script ran again, it would be set back.
  velora::testing::RunLua(first->GetLuaState(), "loaded = 'seen'");
  ASSERT_TRUE(VeloraBuilder().Read(items));
  // The same movie object comes back from the cache on the second read.
  EXPECT_EQ(PreviewMovies::Instance().Get(u"previews.nuvex"), first);
  // A second load would have run the main script again.
  EXPECT_EQ(velora::testing::GlobalText(first->GetLuaState(), "loaded"), "seen");
}

// The exit handler the previews registered when first made ends them before
// main returns: a movie that no holder shares goes then, and the next
// request loads it anew, to end at the next exit too.
TEST_F(VeloraBuilderTest, TheExitHandlerEndsThePreviewsAndTheNextRequestLoadsAnew) {
  // Clears whatever earlier tests left registered, so the first Get below registers the handler
  // anew.
  Velora::RunExitHandlers(nullptr);  // whatever earlier tests of the program left
  // A weak_ptr holds no share, so only the cache's own reference keeps the movie alive.
  const std::weak_ptr<nuvex::Movie> first = PreviewMovies::Instance().Get(u"previews.nuvex");
  ASSERT_FALSE(first.expired());
  Velora::RunExitHandlers(nullptr);
  EXPECT_TRUE(first.expired());

  const std::weak_ptr<nuvex::Movie> second = PreviewMovies::Instance().Get(u"previews.nuvex");
  ASSERT_FALSE(second.expired()) << "loaded again";
  Velora::RunExitHandlers(nullptr);
  EXPECT_TRUE(second.expired());
}

struct DamagedCase {
  const char* label;
  // The file's bytes as written to Velora.xml.
  std::string file;  // empty: no file
};

class VeloraBuilderDamageTest : public VeloraBuilderTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(VeloraBuilderDamageTest, FailsTheWholeReadAndKeepsTheList) {
  if (!GetParam().file.empty()) WriteConfig(GetParam().file);
  auto kept = std::make_shared<VeloraItem>();
  kept->SetName(u"kept");
  std::vector<std::shared_ptr<VeloraItem>> items{kept};
  EXPECT_FALSE(VeloraBuilder().Read(items));
  // A failed read leaves the list as it was, with the same item.
  EXPECT_EQ(items, std::vector<std::shared_ptr<VeloraItem>>{kept});
}

// A single page without a matching preview reference fails the read even though the page before it
// is good, and so does a reference to a movie that does not exist.
INSTANTIATE_TEST_SUITE_P(
    Files, VeloraBuilderDamageTest,
    ::testing::Values(
        DamagedCase{"Missing", ""}, DamagedCase{"NotXml", velora::testing::Utf16File("<Velora><Navigation>")},
        DamagedCase{"NoNavigation", velora::testing::Utf16File("<Velora><PageGroup/></Velora>")},
        DamagedCase{"NoPageGroup", velora::testing::Utf16File("<Velora><Navigation/></Velora>")},
        DamagedCase{"APageWithoutPreview",
                    velora::testing::Utf16File(Config(Page("a.page", "A", "previews.nuvex") +
                                                      Page("b.page", "B", "previews.nuvex", "Icon_Selected")))},
        DamagedCase{"MovieMissing", velora::testing::Utf16File(Config(Page("a.page", "A", "gone.nuvex")))}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.label); });

// A first group with no pages is a successful read that empties the list.
TEST_F(VeloraBuilderTest, AGroupWithoutPagesGivesAnEmptyList) {
  WriteConfig(velora::testing::Utf16File(Config("")));
  std::vector<std::shared_ptr<VeloraItem>> items{std::make_shared<VeloraItem>()};
  ASSERT_TRUE(VeloraBuilder().Read(items));
  EXPECT_TRUE(items.empty());
}

}  // namespace
