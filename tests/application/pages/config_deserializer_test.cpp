/*
 * Checks how ConfigDeserializer turns configuration XML elements into typed objects and hands them
 * to a parent. Each test feeds element text through the support helper ReadChildren, then inspects
 * the (kind, name, child) records the recording parent kept, casting each child with As to reach
 * its getters. The parameterised suites pin each element's attributes and defaults, which children
 * are skipped and in what order the rest arrive, and how Default, Visibility and Order text is
 * read. They also pin which missing or absolute attributes abort the whole read with a
 * std::runtime_error.
 */
#include "application/pages/config_deserializer.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/pages/component_reference.h"
#include "application/pages/dialog.h"
#include "application/pages/dialog_group.h"
#include "application/pages/dialog_item.h"
#include "application/pages/dialog_manager.h"
#include "application/pages/navigation.h"
#include "application/pages/page.h"
#include "application/pages/page_group.h"
#include "application/pages/preload_image.h"
#include "tests/support/application/config_files.h"

namespace {

using Velora::ConfigElement;
using velora::testing::Only;
using velora::testing::ReadChildren;
using velora::testing::RecordingParent;
using velora::testing::Utf8;

// A reference dynamic_cast throws std::bad_cast when the child is not a T, so a child of the wrong
// type fails the case with an exception instead of a null.
template <class T>
T& As(ConfigElement& element) {
  return dynamic_cast<T&>(element);
}

// One element read alone, with the kind number and name the parent should receive alongside it,
// and a check run on the built child.
struct ElementCase {
  const char* label;
  std::string element;
  // The number each element type is handed over under, as the cases list: 0 ComponentReference, 1
  // Page, 2 PageGroup, 3 Navigation, 5 DialogManager, 6 Dialog, 7 DialogGroup, 8 DialogItem, 9
  // SimpleDialog, 10 PreloadImage.
  int kind;
  std::string name;
  std::function<void(ConfigElement&)> check;
};

class ElementTest : public ::testing::TestWithParam<ElementCase> {};

// An element read on its own must reach the parent exactly once; the ASSERT stops the case before
// indexing an empty list.
TEST_P(ElementTest, EachElementBecomesItsObjectWithItsAttributes) {
  const ElementCase& c = GetParam();
  const auto parent = ReadChildren(c.element);
  ASSERT_EQ(parent->received.size(), 1u);
  EXPECT_EQ(parent->received[0].kind, c.kind);
  EXPECT_EQ(parent->received[0].name, c.name);
  c.check(*parent->received[0].child);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ElementTest,
    ::testing::Values(
        ElementCase{"ComponentReference",
                    R"(<ComponentReference Name="clock" NuvexPath="Components\clock.nuvex" Component="Clock"
                                           SmartComponent="True"/>)",
                    0,
                    "clock",
                    [](ConfigElement& e) {
                      auto& reference = As<Velora::ComponentReference>(e);
                      // A relative NuvexPath is resolved under \Program Files\Velora, so
                      // Components\clock.nuvex becomes \Program
                      // Files\Velora\Components\clock.nuvex.
                      EXPECT_EQ(Utf8(reference.GetUrl()), "\\Program Files\\Velora\\Components\\clock.nuvex");
                      EXPECT_EQ(Utf8(reference.GetComponent()), "Clock");
                      EXPECT_TRUE(reference.IsSmartComponent());
                      // Reading a reference attaches nothing to it.
                      EXPECT_EQ(reference.GetAttached(), nullptr);
                    }},
        ElementCase{"ComponentReferenceDefaults",
                    R"(<ComponentReference NuvexPath="c.nuvex" Component=""/>)",
                    0,
                    "",
                    [](ConfigElement& e) {
                      auto& reference = As<Velora::ComponentReference>(e);
                      // An empty Component is accepted, unlike a missing one, and an absent
                      // SmartComponent reads as false.
                      EXPECT_EQ(Utf8(reference.GetComponent()), "");
                      EXPECT_FALSE(reference.IsSmartComponent());
                    }},
        ElementCase{"Page",
                    R"(<Page Name="main.page" Order="4" Default="true" PackageName="Home" Title="[[Title]]"
                             ExternalScriptPath="Scripts\main.lua" Visibility="false"/>)",
                    1,
                    "main.page",
                    [](ConfigElement& e) {
                      auto& page = As<Velora::Page>(e);
                      EXPECT_EQ(page.GetOrder(), 4);
                      EXPECT_TRUE(page.IsDefault());
                      EXPECT_EQ(Utf8(page.GetPackageName()), "Home");
                      // ExternalScriptPath is resolved under the program folder in the same way as
                      // NuvexPath.
                      EXPECT_EQ(Utf8(page.GetExternalScriptPath()), "\\Program Files\\Velora\\Scripts\\main.lua");
                      // Visibility="false" is kept as read here; no store is involved at this
                      // stage.
                      EXPECT_FALSE(page.GetVisibility());
                      EXPECT_TRUE(page.GetComponents().empty());
                    }},
        ElementCase{"PageDefaults",
                    R"(<Page Order="-3" PackageName="" ExternalScriptPath=""/>)",
                    1,
                    "",
                    [](ConfigElement& e) {
                      auto& page = As<Velora::Page>(e);
                      // Order may be negative. A missing Default reads false, while a missing
                      // Visibility reads true.
                      EXPECT_EQ(page.GetOrder(), -3);
                      EXPECT_FALSE(page.IsDefault());
                      EXPECT_TRUE(page.GetVisibility());
                      EXPECT_EQ(Utf8(page.GetPackageName()), "");
                      // An empty ExternalScriptPath gives an empty URL rather than the program
                      // folder.
                      zentrix::URL script = page.GetExternalScriptPath();
                      EXPECT_EQ(script.GetKind(), zentrix::URL::kEmpty);
                    }},
        ElementCase{"PageGroup",
                    R"(<PageGroup Name="Phone"/>)",
                    2,
                    "Phone",
                    [](ConfigElement& e) { EXPECT_TRUE(As<Velora::PageGroup>(e).GetPages().empty()); }},
        ElementCase{"Navigation",
                    R"(<Navigation Name="nav"/>)",
                    3,
                    "nav",
                    [](ConfigElement& e) { EXPECT_EQ(As<Velora::Navigation>(e).GetPageGroup(), nullptr); }},
        ElementCase{"DialogManager",
                    R"(<DialogManager/>)",
                    5,
                    "",
                    [](ConfigElement& e) { EXPECT_EQ(As<Velora::DialogManager>(e).GetRootGroup(), nullptr); }},
        ElementCase{"Dialog",
                    R"(<Dialog Name="alarm" PackageName="Alarm"/>)",
                    6,
                    "alarm",
                    [](ConfigElement& e) { EXPECT_EQ(Utf8(As<Velora::Dialog>(e).GetPackageName()), "Alarm"); }},
        ElementCase{"DialogGroup",
                    R"(<DialogGroup Name="g"/>)",
                    7,
                    "g",
                    [](ConfigElement& e) { EXPECT_TRUE(As<Velora::DialogGroup>(e).GetDialogs().empty()); }},
        ElementCase{"DialogItem",
                    R"(<DialogItem Title="Ring"/>)",
                    8,
                    "",
                    [](ConfigElement& e) { EXPECT_EQ(Utf8(As<Velora::DialogItem>(e).GetTitle()), "Ring"); }},
        ElementCase{"DialogItemWithoutTitle",
                    R"(<DialogItem/>)",
                    8,
                    "",
                    [](ConfigElement& e) { EXPECT_EQ(Utf8(As<Velora::DialogItem>(e).GetTitle()), ""); }},
        ElementCase{"SimpleDialog",
                    R"(<SimpleDialog Name="s" PackageName="Menu"/>)",
                    9,
                    "s",
                    [](ConfigElement& e) {
                      auto& dialog = As<Velora::SimpleDialog>(e);
                      EXPECT_EQ(Utf8(dialog.GetPackageName()), "Menu");
                      // A SimpleDialog without DialogItem children has no root item.
                      EXPECT_EQ(dialog.GetRootItem(), nullptr);
                    }},
        ElementCase{"PreloadImageRelative",
                    R"(<PreloadImage Path="Images\wall.png"/>)",
                    10,
                    "",
                    [](ConfigElement& e) {
                      // A relative Path is resolved under the program folder, like NuvexPath.
                      EXPECT_EQ(Utf8(As<Velora::PreloadImage>(e).GetPath()),
                                "\\Program Files\\Velora\\Images\\wall.png");
                    }},
        ElementCase{
            "PreloadImageFromTheRoot",
            R"(<PreloadImage Path="\Windows\wall.png"/>)",
            10,
            "",
            [](ConfigElement& e) { EXPECT_EQ(Utf8(As<Velora::PreloadImage>(e).GetPath()), "\\Windows\\wall.png"); }},
        ElementCase{"PreloadImageOnTheWeb",
                    R"(<PreloadImage Path="http://zeq.example/wall.png"/>)",
                    10,
                    "",
                    [](ConfigElement& e) {
                      // A path with a scheme is kept as written.
                      EXPECT_EQ(Utf8(As<Velora::PreloadImage>(e).GetPath()), "http://zeq.example/wall.png");
                    }}),
    [](const ::testing::TestParamInfo<ElementCase>& info) { return std::string(info.param.label); });

// Children are not handed over in file order. All children of one kind come before the next kind
// number, so i1, first in the file, arrives last. Element names must match exactly, so
// Application, Unknown and lowercase page are skipped without error. An attribute spelt name is
// not Name, so i2 arrives with an empty name.
TEST(ConfigDeserializerTest, ChildrenArriveKindByKindInFileOrderWithinAKind) {
  const auto parent = ReadChildren(R"(
    <PreloadImage Name="i1" Path="a.png"/>
    <Page Name="p1" Order="1" PackageName="A"/>
    <Application Name="skipped" NuvexPath="x.nuvex"/>
    <ComponentReference Name="c1" NuvexPath="c.nuvex" Component="C"/>
    <Page Name="p2" Order="2" PackageName="B"/>
    <DialogManager Name="dm"/>
    <Navigation Name="nav"/>
    <page Name="lower" Order="3" PackageName="C"/>
    <PreloadImage name="i2" Path="b.png"/>
    <Unknown Name="u"/>)");
  std::vector<std::pair<int, std::string>> got;
  for (const auto& child : parent->received) got.emplace_back(child.kind, child.name);
  const std::vector<std::pair<int, std::string>> expected = {
      {0, "c1"}, {1, "p1"}, {1, "p2"}, {3, "nav"}, {5, "dm"}, {10, "i1"}, {10, ""}};
  EXPECT_EQ(got, expected);
}

struct BoolCase {
  const char* label;
  std::optional<std::string> text;  // both Default and Visibility; none: neither written
  bool isDefault;
  bool visible;
};

class PageBoolTest : public ::testing::TestWithParam<BoolCase> {};

// Only the text true, in any letter case, means true. Any other text, even 1, yes, empty or "
// true" with a leading space, reads as false for both attributes.
TEST_P(PageBoolTest, OnlyTrueInAnyCaseReadsAsTrue) {
  const BoolCase& c = GetParam();
  std::string element = R"(<Page Order="1" PackageName="P")";
  // The same text goes into both attributes, so one case checks both readers.
  if (c.text) element += " Default=\"" + *c.text + "\" Visibility=\"" + *c.text + "\"";
  const auto parent = ReadChildren(element + "/>");
  const Velora::Page* page = Only<Velora::Page>(*parent);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->IsDefault(), c.isDefault);
  EXPECT_EQ(page->GetVisibility(), c.visible);
}

INSTANTIATE_TEST_SUITE_P(Cases, PageBoolTest,
                         ::testing::Values(BoolCase{"Absent", std::nullopt, false, true},
                                           BoolCase{"Lower", "true", true, true}, BoolCase{"Upper", "TRUE", true, true},
                                           BoolCase{"Mixed", "tRuE", true, true},
                                           BoolCase{"False", "false", false, false}, BoolCase{"One", "1", false, false},
                                           BoolCase{"Yes", "yes", false, false}, BoolCase{"Empty", "", false, false},
                                           BoolCase{"Padded", " true", false, false}),
                         [](const ::testing::TestParamInfo<BoolCase>& info) { return std::string(info.param.label); });

struct OrderCase {
  const char* label;
  std::string attribute;
  std::optional<int> order;  // none: the page cannot be read
};

class PageOrderTest : public ::testing::TestWithParam<OrderCase> {};

// Order is taken from its leading number: leading space and a minus sign are accepted, and
// anything after the digits is ignored, so "3abc" gives 3 and " 7" gives 7. No digits, an empty
// value or no Order attribute fails the read.
TEST_P(PageOrderTest, OrderIsReadAsLeadingDigits) {
  const OrderCase& c = GetParam();
  const std::string element = "<Page PackageName=\"P\" " + c.attribute + "/>";
  if (!c.order) {
    EXPECT_THROW(
        {
          try {
            ReadChildren(element);
          } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "deserialization error");
            throw;
          }
        },
        std::runtime_error);
    return;
  }
  const auto parent = ReadChildren(element);
  const Velora::Page* page = Only<Velora::Page>(*parent);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetOrder(), *c.order);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageOrderTest,
    ::testing::Values(OrderCase{"Plain", "Order=\"12\"", 12}, OrderCase{"TrailingLetters", "Order=\"3abc\"", 3},
                      OrderCase{"Negative", "Order=\"-2\"", -2}, OrderCase{"LeadingSpace", "Order=\" 7\"", 7},
                      OrderCase{"Letters", "Order=\"abc\"", std::nullopt},
                      OrderCase{"Empty", "Order=\"\"", std::nullopt}, OrderCase{"Absent", "", std::nullopt}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.label); });

struct MissingCase {
  const char* label;
  std::string elements;
};

class MissingAttributeTest : public ::testing::TestWithParam<MissingCase> {};

// Required here: a non-empty NuvexPath and a Component on ComponentReference, PackageName on Page,
// Dialog and SimpleDialog, and a non-empty Path on PreloadImage. A gap anywhere in the nested tree
// fails the whole read with the same message.
TEST_P(MissingAttributeTest, ARequiredAttributeMissingFailsTheWholeRead) {
  try {
    ReadChildren(GetParam().elements);
    ADD_FAILURE() << "read without an error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "deserialization error");
  }
}

// In DeepInTheDialogs the untitled DialogItem is allowed; the failure comes from the Dialog
// without PackageName.
INSTANTIATE_TEST_SUITE_P(
    Cases, MissingAttributeTest,
    ::testing::Values(
        MissingCase{"ComponentReferencePath", R"(<ComponentReference Component="C"/>)"},
        MissingCase{"ComponentReferenceEmptyPath", R"(<ComponentReference NuvexPath="" Component="C"/>)"},
        MissingCase{"ComponentReferenceComponent", R"(<ComponentReference NuvexPath="c.nuvex"/>)"},
        MissingCase{"PagePackage", R"(<Page Order="1"/>)"}, MissingCase{"Dialog", R"(<Dialog Name="d"/>)"},
        MissingCase{"SimpleDialog", R"(<SimpleDialog Name="s"/>)"}, MissingCase{"PreloadImage", R"(<PreloadImage/>)"},
        MissingCase{"PreloadImageEmpty", R"(<PreloadImage Path=""/>)"},
        MissingCase{"DeepInTheNavigation",
                    R"(<Navigation><PageGroup><Page Order="1" PackageName="P">
                         <ComponentReference NuvexPath="c.nuvex"/></Page></PageGroup></Navigation>)"},
        MissingCase{"DeepInTheDialogs",
                    R"(<DialogManager><DialogGroup><SimpleDialog Name="s" PackageName="S"><DialogItem/></SimpleDialog>
                         <Dialog/></DialogGroup></DialogManager>)"}),
    [](const ::testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.label); });

// The ComponentReference, kind 0, is handed over before the Page, kind 1, is read. The Page then
// fails for lacking PackageName and is never handed over, so exactly one kind-0 child was received
// when the exception left Deserialize.
TEST(ConfigDeserializerTest, AFailingChildIsNotHandedToItsParent) {
  const zentrix::XmlNode root = velora::testing::ParseConfig(
      R"(<Velora><Page Order="1"/><ComponentReference NuvexPath="c.nuvex" Component="C"/></Velora>)");
  RecordingParent parent;
  Velora::ConfigDeserializer deserializer(root);
  EXPECT_THROW(parent.Deserialize(deserializer), std::runtime_error);
  ASSERT_EQ(parent.received.size(), 1u);
  EXPECT_EQ(parent.received[0].kind, 0);
}

// A NuvexPath or ExternalScriptPath that starts at the root is refused, unlike PreloadImage's
// Path. The refusal uses a message other than the generic deserialization error.
TEST(ConfigDeserializerTest, PathsThatMustLieBesideTheProgramRefuseAbsoluteOnes) {
  for (const std::string element : {R"(<ComponentReference NuvexPath="\Movies\c.nuvex" Component="C"/>)",
                                    R"(<Page Order="1" PackageName="P" ExternalScriptPath="\Scripts\a.lua"/>)"}) {
    SCOPED_TRACE(element);
    try {
      ReadChildren(element);
      ADD_FAILURE() << "read without an error";
    } catch (const std::runtime_error& error) {
      EXPECT_STRNE(error.what(), "deserialization error");
    }
  }
}

}  // namespace
