// The registry sources: which sub-keys become which slots, what is read into
// them, the composite launcher's link repair and the write back.
#include "services/launcher/slot_builders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/ce/files/device_root.h"
#include "platform/ce/registry/registry.h"
#include "platform/shell/shortcut.h"
#include "services/launcher/slot_keys.h"
#include "tests/support/device_fixture.h"
#include "tests/support/picture_fixture.h"

namespace {

using namespace Zeq::Services::Launcher;

// Each sub-key under these roots of HKEY_LOCAL_MACHINE is one slot: its name gives the slot number
// and its values give what the slot holds.
constexpr char16_t kPrograms[] = u"Software\\Zeq\\Vorto\\Program";
constexpr char16_t kComposite[] = u"Software\\Zeq\\Velora\\ProgramLauncher";
constexpr char16_t kOperator[] = u"Software\\Zeq\\Velora\\OperatorProgramLauncher";

// Writes DispName and, only for a non-empty path, Path. A failed ASSERT here ends only this helper
// and the calling test carries on, so a failed write shows up later as a wrong read.
void Slot(const std::u16string& root, const std::u16string& name, const std::u16string& dispName,
          const std::u16string& path = u"") {
  const std::u16string key = root + u"\\" + name;
  ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, key.c_str(), u"DispName", dispName.c_str()), S_OK);
  // Leaving Path out, rather than storing "", is what gives the operator slot "d" below no stored
  // path at all.
  if (!path.empty()) {
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, key.c_str(), u"Path", path.c_str()), S_OK);
  }
}

std::u16string Stored(const std::u16string& key, const char16_t* value) {
  std::u16string text;
  if (FAILED(ce::RegistryReadString(HKEY_LOCAL_MACHINE, key.c_str(), value, &text))) return u"<none>";
  return text;
}

// number is the slot the name should read as, or nullopt where no number can be read from the
// name.
struct NumberCase {
  const char* label;
  const char16_t* name;
  std::optional<int64_t> number;
};

class SlotNumberTest : public ::testing::TestWithParam<NumberCase> {};

// Like a decimal scan, leading blanks and a sign are skipped and reading stops at the first
// non-digit. So " +2" gives 2 and "2abc" gives 2, while "-" and "x" give nothing.
TEST_P(SlotNumberTest, ReadsAsADecimalScanDoes) { EXPECT_EQ(SlotNumberOf(GetParam().name), GetParam().number); }

// "Huge" has twenty digits and is expected to give the value listed, not an overflowed one; "-1"
// still reads as a number and is only kept out of the slots later.
INSTANTIATE_TEST_SUITE_P(Names, SlotNumberTest,
                         ::testing::Values(NumberCase{"Zero", u"0", 0}, NumberCase{"LeadingZero", u"03", 3},
                                           NumberCase{"BlankAndSign", u" +2", 2},
                                           NumberCase{"TrailingText", u"2abc", 2}, NumberCase{"Negative", u"-1", -1},
                                           NumberCase{"Nine", u"9", 9}, NumberCase{"Seventeen", u"17", 17},
                                           NumberCase{"Eighteen", u"18", 18}, NumberCase{"Letter", u"x", std::nullopt},
                                           NumberCase{"SignOnly", u"-", std::nullopt},
                                           NumberCase{"Huge", u"99999999999999999999", 999999999999}),
                         [](const ::testing::TestParamInfo<NumberCase>& info) {
                           // The label becomes the case's name, for example
                           // Names/SlotNumberTest.ReadsAsADecimalScanDoes/Zero, so labels may hold
                           // only letters, digits and underscores.
                           return std::string(info.param.label);
                         });

// One list entry as name and slot index; the defaulted == lets EXPECT_EQ compare whole lists entry
// by entry.
struct Listed {
  std::u16string name;
  int32_t index;
  bool operator==(const Listed&) const = default;
};

// A template, so that program and composite lists, whose items both have GetName and GetIndex,
// flatten the same way.
template <class Item>
std::vector<Listed> Contents(const std::vector<std::shared_ptr<Item>>& items) {
  std::vector<Listed> listed;
  for (const auto& item : items) listed.push_back({std::u16string(item->GetName().view()), item->GetIndex()});
  return listed;
}

// Found by gtest through argument-dependent lookup to print an entry as name@index on failure;
// each char16_t is narrowed to char, so only ASCII names print as written.
void PrintTo(const Listed& listed, std::ostream* out) {
  *out << std::string(listed.name.begin(), listed.name.end()) << "@" << listed.index;
}

using SlotBuilderTest = velora::testing::DeviceTest;

// Of the sub-keys "0", "03", " +2", "2abc", "-1", "9", "x" only numbers within
// the program range and below the count of sub-keys take a slot; the last of
// two names for one slot (in the registry's name order) wins.
TEST_F(SlotBuilderTest, SubKeyNamesChooseTheSlots) {
  // Each name is also its display name, so the list shows which sub-key filled each slot.
  for (const char16_t* name : {u"0", u"03", u" +2", u"2abc", u"-1", u"9", u"x"}) Slot(kPrograms, name, name);
  std::vector<std::shared_ptr<ProgramItem>> items;
  ASSERT_TRUE(ProgramBuilder().Read(items));
  // Seven sub-keys give seven entries, and a slot with no sub-key is an entry with an empty name
  // and index -1. " +2" and "2abc" both read 2, and "2abc" sorts after " +2" because a blank sorts
  // before a digit, so slot 2 is "2abc". "-1", "9" (not below seven) and "x" fill nothing.
  EXPECT_EQ(Contents(items),
            (std::vector<Listed>{{u"0", 0}, {u"", -1}, {u"2abc", 2}, {u"03", 3}, {u"", -1}, {u"", -1}, {u"", -1}}));
}

// The sub-keys are written in the order 2, 0, 1, and the list must still come out in slot order.
TEST_F(SlotBuilderTest, ProgramsComeBySlotWhateverTheRegistrysOrder) {
  Slot(kPrograms, u"2", u"a");
  Slot(kPrograms, u"0", u"c");
  Slot(kPrograms, u"1", u"b");
  std::vector<std::shared_ptr<ProgramItem>> items;
  ASSERT_TRUE(ProgramBuilder().Read(items));
  EXPECT_EQ(Contents(items), (std::vector<Listed>{{u"c", 0}, {u"b", 1}, {u"a", 2}}));
}

// read says whether the sub-key named name should show up as "wanted" in the list.
struct RangeCase {
  const char* label;
  const char16_t* root;
  const char16_t* name;
  bool read;
};

class SlotRangeTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<RangeCase> {};

// Enough sub-keys that the count never hides a slot.
TEST_P(SlotRangeTest, OnlyTheBuildersSlotsAreRead) {
  // The sub-keys "pada" to "padt" read as no number and take no slot, but they raise the count to
  // 21, above both 9 and 18. Only the range can then keep "wanted" out.
  for (int i = 0; i < 20; ++i)
    Slot(GetParam().root, u"pad" + std::u16string(1, static_cast<char16_t>(u'a' + i)), u"pad");
  Slot(GetParam().root, GetParam().name, u"wanted");
  std::vector<std::shared_ptr<ProgramItem>> programs;
  std::vector<std::shared_ptr<CompositeItem>> composite;
  // The root picks the builder: the composite root uses CompositeBuilder and any other root uses
  // ProgramBuilder.
  const bool isComposite = std::u16string(GetParam().root) == kComposite;
  ASSERT_TRUE(isComposite ? CompositeBuilder().Read(composite) : ProgramBuilder().Read(programs));
  const auto listed = isComposite ? Contents(composite) : Contents(programs);
  const bool found =
      std::find_if(listed.begin(), listed.end(), [](const Listed& l) { return l.name == u"wanted"; }) != listed.end();
  EXPECT_EQ(found, GetParam().read);
}

// Program slots reach 8 and composite slots reach 17; 9 and 18 are the first numbers outside each
// range.
INSTANTIATE_TEST_SUITE_P(Ranges, SlotRangeTest,
                         ::testing::Values(RangeCase{"ProgramEight", kPrograms, u"8", true},
                                           RangeCase{"ProgramNine", kPrograms, u"9", false},
                                           RangeCase{"CompositeSeventeen", kComposite, u"17", true},
                                           RangeCase{"CompositeEighteen", kComposite, u"18", false}),
                         [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.label); });

// With no root key, both reads give false, but they differ in what they leave behind.
TEST_F(SlotBuilderTest, AMissingRootLeavesTheListAsItWas) {
  auto kept = std::make_shared<ProgramItem>();
  kept->SetName(u"kept");
  std::vector<std::shared_ptr<ProgramItem>> items{kept};
  EXPECT_FALSE(ProgramBuilder().Read(items));
  // ProgramBuilder keeps the very same item pointer in the list.
  EXPECT_EQ(items, (std::vector<std::shared_ptr<ProgramItem>>{kept}));
  std::vector<std::shared_ptr<CompositeItem>> composite{std::make_shared<CompositeItem>()};
  EXPECT_FALSE(CompositeBuilder().Read(composite));
  // CompositeBuilder empties its list instead.
  EXPECT_TRUE(composite.empty());
}

// The first read loads the icon named by IconPath. The second read, after the display name
// changes, must refill the same item object rather than replace it.
TEST_F(SlotBuilderTest, ProgramSlotsAreRewrittenInPlaceKeepingTheirIcons) {
  velora::testing::WritePicture(u"\\own.png", velora::testing::FourByTwo());
  Slot(kPrograms, u"0", u"first");
  RegistrySetString(HKEY_LOCAL_MACHINE, (std::u16string(kPrograms) + u"\\0").c_str(), u"IconPath", u"\\own.png");
  std::vector<std::shared_ptr<ProgramItem>> items;
  ASSERT_TRUE(ProgramBuilder().Read(items));
  const auto held = items[0];
  const std::shared_ptr<nuvex::Image> icon = held->GetIcon();
  ASSERT_NE(icon, nullptr);
  Slot(kPrograms, u"0", u"renamed");
  ASSERT_TRUE(ProgramBuilder().Read(items));
  // Same shared_ptr, so holders of the old item see the new name.
  EXPECT_EQ(items[0], held);
  EXPECT_EQ(held->GetName(), u"renamed");
  // The icon object is kept as it was, not loaded again.
  EXPECT_EQ(held->GetIcon(), icon);
}

// Slot 3 already has the sub-key "03", so writing slot 3 must go there and not make a new "3".
TEST_F(SlotBuilderTest, WriteUsesTheExistingSubKeyOfTheSlot) {
  Slot(kPrograms, u"03", u"old");
  Slot(kPrograms, u"0", u"zero");
  ProgramItem item;
  item.SetIndex(3);
  item.SetName(u"new");
  item.SetPath(u"\\p.exe");
  ASSERT_TRUE(WriteSlot(kPrograms, item));
  EXPECT_EQ(Stored(std::u16string(kPrograms) + u"\\03", u"DispName"), u"new");
  EXPECT_EQ(Stored(std::u16string(kPrograms) + u"\\03", u"Path"), u"\\p.exe");
  // The item has no icon path, so an empty IconPath is written rather than the value being left
  // out.
  EXPECT_EQ(Stored(std::u16string(kPrograms) + u"\\03", u"IconPath"), u"");
  item.SetIndex(1);
  // Slot 1 has no sub-key yet, so one named "1" is made under the existing root.
  ASSERT_TRUE(WriteSlot(kPrograms, item));
  EXPECT_EQ(Stored(std::u16string(kPrograms) + u"\\1", u"DispName"), u"new");
  // A root that does not exist is not created: the write fails and no value appears.
  EXPECT_FALSE(WriteSlot(u"Software\\Zeq\\Nowhere", item));
  EXPECT_EQ(Stored(u"Software\\Zeq\\Nowhere\\1", u"DispName"), u"<none>");
}

// Programs holds Foo.lnk, "Zeq Debug Tools" holds Bar.lnk and "zeq debug tools" holds Baz.lnk, so
// the repair cases can tell the two folders apart.
class LinkRepairTest : public velora::testing::DeviceTest {
 protected:
  void SetUp() override {
    velora::testing::WriteHostFileBytes(u"\\Windows\\Start Menu\\Programs\\Foo.lnk", "1#\"\\f.exe\"");
    velora::testing::WriteHostFileBytes(u"\\Windows\\Start Menu\\Programs\\Zeq Debug Tools\\Bar.lnk", "x");
    // Made on the host: the device's own paths would find the folder above.
    const auto differingInCase = ce::FileSystemRoot() / "Windows" / "Start Menu" / "Programs" / "zeq debug tools";
    std::filesystem::create_directories(differingInCase);
    std::ofstream(differingInCase / "Baz.lnk") << "x";
  }

  std::u16string ReadPath(const char16_t* storedPath, const char16_t* name = u"Entry") {
    Slot(kComposite, u"0", name, storedPath);
    std::vector<std::shared_ptr<CompositeItem>> items;
    EXPECT_TRUE(CompositeBuilder().Read(items));
    return items.empty() ? u"<none>" : std::u16string(items[0]->GetPath().view());
  }
};

// stored and name are written as Path and DispName; listed is the path expected both in the list
// and in the registry afterwards.
struct RepairCase {
  const char* label;
  const char16_t* stored;
  const char16_t* name;
  const char16_t* listed;
};

class LinkRepairCaseTest : public LinkRepairTest, public ::testing::WithParamInterface<RepairCase> {};

TEST_P(LinkRepairCaseTest, AMovedShortcutIsFoundAndStoredBack) {
  EXPECT_EQ(ReadPath(GetParam().stored, GetParam().name), GetParam().listed);
  // Whatever path the read settles on is written back as the slot's Path, including a repaired
  // one.
  EXPECT_EQ(Stored(std::u16string(kComposite) + u"\\0", u"Path"), GetParam().listed);
}

// A stored path that is gone, or a bare file name, becomes Foo.lnk's place in Programs. Bar.lnk,
// found only in "Zeq Debug Tools", is not taken, while Baz.lnk in the folder that differs only in
// case is. With an empty display name the path is kept even though Foo.lnk exists.
INSTANTIATE_TEST_SUITE_P(
    Links, LinkRepairCaseTest,
    ::testing::Values(RepairCase{"Moved",
                                 u"\\Windows\\Start Menu\\Programs\\Tools\\Foo.lnk",
                                 u"Foo",
                                 u"\\Windows\\Start Menu\\Programs\\Foo.lnk"},
                      RepairCase{"BareName", u"Foo.lnk", u"Foo", u"\\Windows\\Start Menu\\Programs\\Foo.lnk"},
                      RepairCase{"StillThere",
                                 u"\\Windows\\Start Menu\\Programs\\Foo.lnk",
                                 u"Foo",
                                 u"\\Windows\\Start Menu\\Programs\\Foo.lnk"},
                      RepairCase{"NowhereToBeFound", u"\\Gone\\Qux.lnk", u"Qux", u"\\Gone\\Qux.lnk"},
                      RepairCase{"OnlyInTheDebugTools", u"\\Gone\\Bar.lnk", u"Bar", u"\\Gone\\Bar.lnk"},
                      RepairCase{"FolderDifferingInCase",
                                 u"\\Gone\\Baz.lnk",
                                 u"Baz",
                                 u"\\Windows\\Start Menu\\Programs\\zeq debug tools\\Baz.lnk"},
                      RepairCase{"UnnamedIsLeftAlone", u"\\Gone\\Foo.lnk", u"", u"\\Gone\\Foo.lnk"}),
    [](const ::testing::TestParamInfo<RepairCase>& info) { return std::string(info.param.label); });

TEST_F(SlotBuilderTest, CompositeReadsItsReadOnlyFlag) {
  Slot(kComposite, u"0", u"locked");
  Slot(kComposite, u"1", u"open");
  // A nonzero IsReadOnly such as 7 counts as read-only; slot 1 has no such value and reads as not
  // read-only.
  RegistrySetDWORD(HKEY_LOCAL_MACHINE, (std::u16string(kComposite) + u"\\0").c_str(), u"IsReadOnly", 7);
  std::vector<std::shared_ptr<CompositeItem>> items;
  ASSERT_TRUE(CompositeBuilder().Read(items));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(items[0]->GetReadOnly());
  EXPECT_FALSE(items[1]->GetReadOnly());
  // IsStoredReadOnly answers by slot number straight from the registry, without a list.
  EXPECT_TRUE(IsStoredReadOnly(kComposite, 0));
  EXPECT_FALSE(IsStoredReadOnly(kComposite, 1));
}

// The cases, in order: a missing file, a bare name, an existing file and no Path at all. Only the
// existing file keeps its path.
TEST_F(SlotBuilderTest, AMissingOperatorProgramIsTakenFromTheProgramsFolder) {
  velora::testing::WriteHostFileBytes(u"\\Windows\\Start Menu\\Programs\\present.exe", "x");
  velora::testing::WriteHostFileBytes(u"\\Operator\\here.exe", "x");
  Slot(kOperator, u"0", u"a", u"\\Operator\\gone.exe");
  Slot(kOperator, u"1", u"b", u"bare.exe");
  Slot(kOperator, u"2", u"c", u"\\Operator\\here.exe");
  Slot(kOperator, u"3", u"d");
  std::vector<std::shared_ptr<OperatorItem>> items;
  ASSERT_TRUE(OperatorBuilder().Read(items));
  std::vector<std::u16string> paths;
  for (const auto& item : items) paths.emplace_back(item->GetPath().view());
  // A missing or bare file is looked for under the Programs folder by its file name, even though
  // no such file is there. A slot with no Path gets the Programs folder itself.
  EXPECT_EQ(paths,
            (std::vector<std::u16string>{u"\\Windows\\Start Menu\\Programs\\gone.exe",
                                         u"\\Windows\\Start Menu\\Programs\\bare.exe",
                                         u"\\Operator\\here.exe",
                                         u"\\Windows\\Start Menu\\Programs"}));
  // Unlike the composite link repair, the replacement path is not written back.
  EXPECT_EQ(Stored(std::u16string(kOperator) + u"\\0", u"Path"), u"\\Operator\\gone.exe");
}

}  // namespace
