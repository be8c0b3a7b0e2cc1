// What each parent of the configuration keeps of the children it is given.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/pages/component_reference.h"
#include "application/pages/config_deserializer.h"
#include "application/pages/dialog.h"
#include "application/pages/dialog_group.h"
#include "application/pages/dialog_item.h"
#include "application/pages/dialog_manager.h"
#include "application/pages/page.h"
#include "application/pages/page_group.h"
#include "tests/support/application/config_files.h"

namespace {

using velora::testing::ParseConfig;
using velora::testing::Utf8;

// Builds the element from xml. ASSERT_TRUE in a void helper returns only from Read, so a parse
// failure is reported, but the calling test goes on checking an unread element.
void Read(Velora::ConfigElement& element, const std::string& xml) {
  const zentrix::XmlNode root = ParseConfig(xml);
  ASSERT_TRUE(root.IsValid()) << xml;
  Velora::ConfigDeserializer deserializer(root);
  element.Deserialize(deserializer);
}

template <class Map>
std::vector<std::string> Names(const Map& children) {
  std::vector<std::string> names;
  for (const auto& [name, child] : children) names.push_back(Utf8(name));
  return names;
}

// Among pages sharing a name only the first is kept, so b.page holds B1 and B2 is dropped. The
// ordered view is keyed by Order alone: c.page, read after b.page with the same order 2, takes
// that slot, and the dropped B2 with order 5 never appears. Nested groups keep the first of a name
// too, and a Navigation inside a group is ignored.
TEST(PageGroupTest, TheFirstOfANameWinsAndTheOrderShowsTheLastReadOfAnOrder) {
  Velora::PageGroup group;
  Read(group, R"(<PageGroup>
    <Page Name="b.page" Order="2" PackageName="B1"/>
    <Page Name="a.page" Order="1" PackageName="A"/>
    <Page Name="b.page" Order="5" PackageName="B2"/>
    <Page Name="c.page" Order="2" PackageName="C"/>
    <PageGroup Name="Sub"><Page Name="x.page" Order="1" PackageName="X"/></PageGroup>
    <PageGroup Name="Sub"><Page Name="y.page" Order="1" PackageName="Y"/></PageGroup>
    <Navigation Name="ignored"/>
  </PageGroup>)");

  EXPECT_EQ(Names(group.GetPages()), (std::vector<std::string>{"a.page", "b.page", "c.page"}));
  EXPECT_EQ(Utf8(group.GetPages().at(u"b.page")->GetPackageName()), "B1");

  std::vector<std::pair<int, std::string>> ordered;
  for (const auto& [order, page] : group.GetOrderedPages()) ordered.emplace_back(order, Utf8(page->GetPackageName()));
  EXPECT_EQ(ordered, (std::vector<std::pair<int, std::string>>{{1, "A"}, {2, "C"}}));

  EXPECT_EQ(Names(group.GetGroups()), std::vector<std::string>{"Sub"});
  EXPECT_EQ(Names(group.GetGroups().at(u"Sub")->GetPages()), std::vector<std::string>{"x.page"});
}

// Components are kept by name with the first winning, and the DialogItem is listed among them too.
// ComponentExists returns only ComponentReference entries, matches case-sensitively, and gives
// null for anything else.
TEST(PageTest, ComponentsAreKeptByNameAndOnlyReferencesCanBeShown) {
  Velora::Page page;
  Read(page, R"(<Page Order="1" PackageName="P">
    <ComponentReference Name="page" NuvexPath="first.nuvex" Component="First"/>
    <ComponentReference Name="page" NuvexPath="second.nuvex" Component="Second"/>
    <ComponentReference Name="clock" NuvexPath="clock.nuvex" Component="Clock"/>
    <DialogItem Name="item" Title="t"/>
  </Page>)");

  EXPECT_EQ(Names(page.GetComponents()), (std::vector<std::string>{"clock", "item", "page"}));
  const Velora::ComponentReference* root = page.ComponentExists(u"page");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Utf8(root->GetComponent()), "First");
  EXPECT_NE(page.ComponentExists(u"clock"), nullptr);
  EXPECT_EQ(page.ComponentExists(u"item"), nullptr);
  EXPECT_EQ(page.ComponentExists(u"none"), nullptr);
  EXPECT_EQ(page.ComponentExists(u"Page"), nullptr);
}

// Lists every descendant title depth first, prefixing deeper ones with their parent's title and a
// slash. The item's own title is left out, and a null children list yields nothing.
std::vector<std::string> Titles(const Velora::DialogItem& item) {
  std::vector<std::string> titles;
  for (uint32_t index = 0; item.GetChildren() && index < item.GetChildren()->GetCount(); ++index) {
    const Velora::DialogItem* child = item.GetChildren()->GetItem(index);
    titles.push_back(Utf8(child->GetTitle()));
    for (const std::string& below : Titles(*child)) titles.push_back(Utf8(child->GetTitle()) + "/" + below);
  }
  return titles;
}

// Only the last root DialogGroup is kept, so first and its old dialog are gone. Within a group the
// first dialog of a name wins, and a SimpleDialog keeps its last DialogItem as its root and takes
// ComponentReferences as components. Nested groups keep the first of a name, and a Page is
// ignored.
TEST(DialogTest, DialogsAreKeptByNameKindByKindUnderTheLastRootGroup) {
  Velora::DialogManager manager;
  Read(manager, R"(<DialogManager>
    <DialogGroup Name="first"><Dialog Name="old" PackageName="Old"/></DialogGroup>
    <DialogGroup Name="second">
      <SimpleDialog Name="menu" PackageName="SimpleMenu"/>
      <Dialog Name="menu" PackageName="PlainMenu"/>
      <Dialog Name="alarm" PackageName="A1"/>
      <Dialog Name="alarm" PackageName="A2"/>
      <SimpleDialog Name="list" PackageName="List">
        <DialogItem Title="replaced"/>
        <DialogItem Title="root">
          <DialogItem Title="one"/>
          <DialogItem Title="two"><DialogItem Title="deep"/></DialogItem>
          <DialogItem Title="three"/>
        </DialogItem>
        <ComponentReference Name="frame" NuvexPath="frame.nuvex" Component="Frame"/>
      </SimpleDialog>
      <DialogGroup Name="sub"><Dialog Name="kept" PackageName="K"/></DialogGroup>
      <DialogGroup Name="sub"><Dialog Name="dropped" PackageName="D"/></DialogGroup>
      <Page Name="ignored" Order="1" PackageName="P"/>
    </DialogGroup>
  </DialogManager>)");

  const Velora::DialogGroup* root = manager.GetRootGroup();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Names(root->GetDialogs()), (std::vector<std::string>{"alarm", "list", "menu"}));
  EXPECT_EQ(Utf8(root->GetDialogs().at(u"alarm")->GetPackageName()), "A1");
  // Plain dialogs are read before simple ones, whatever the file says.
  const Velora::Dialog& menu = *root->GetDialogs().at(u"menu");
  EXPECT_EQ(Utf8(menu.GetPackageName()), "PlainMenu");
  EXPECT_EQ(dynamic_cast<const Velora::SimpleDialog*>(&menu), nullptr);

  const auto* list = dynamic_cast<const Velora::SimpleDialog*>(root->GetDialogs().at(u"list").get());
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->GetRootItem(), nullptr);
  EXPECT_EQ(Utf8(list->GetRootItem()->GetTitle()), "root");
  EXPECT_EQ(Titles(*list->GetRootItem()), (std::vector<std::string>{"one", "two", "two/deep", "three"}));
  EXPECT_EQ(Names(list->GetComponents()), std::vector<std::string>{"frame"});

  EXPECT_EQ(Names(root->GetGroups()), std::vector<std::string>{"sub"});
  EXPECT_EQ(Names(root->GetGroups().at(u"sub")->GetDialogs()), std::vector<std::string>{"kept"});
}

}  // namespace
