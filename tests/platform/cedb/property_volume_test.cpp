// Databases of a volume of cedb/: made with their properties and sort
// orders, read in each order, sought, written and deleted.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/kernel/file_mapping.h"
#include "platform/ce/kernel/handles.h"
#include "platform/ce/last_error.h"
#include "platform/cedb/cedb.h"
#include "tests/support/device_fixture.h"
#include "tests/support/read_only_view.h"

namespace {

// Each property id keeps an index in its upper 16 bits and the value type in its lower 16. The
// three ids here use indexes 0, 1 and 2, as declared in Create, so a write with another index or
// type is refused as undeclared or mistyped.
constexpr pim::CEPROPID kText = (0u << 16) | pim::CEVT_LPWSTR;
constexpr pim::CEPROPID kNumber = (1u << 16) | CEVT_I4;
constexpr pim::CEPROPID kOther = (2u << 16) | pim::CEVT_LPWSTR;

// Builds one sort order from (property, flags) pairs in key order. It fills rgPropID and rgdwFlags
// side by side and counts them in wNumProps; keyFlags goes to wKeyFlags, as CEDB_SORT_UNIQUE does
// below.
SORTORDERSPECEX Order(std::vector<std::pair<pim::CEPROPID, DWORD>> keys, WORD keyFlags = 0) {
  SORTORDERSPECEX order;
  order.wKeyFlags = keyFlags;
  for (const auto& [id, flags] : keys) {
    order.rgPropID[order.wNumProps] = id;
    order.rgdwFlags[order.wNumProps] = flags;
    ++order.wNumProps;
  }
  return order;
}

// A record to write: a label (kept in kOther) and the values of kText and
// kNumber, either of which may be missing.
struct Row {
  std::u16string label;
  std::optional<std::u16string> text;
  std::optional<int32_t> number;
};

// The label comes first, so a read asking only for kOther finds it at index 0. A missing text or
// number is left out of the record rather than written empty, which the missing-property cases
// rely on.
std::vector<pim::CEPROPVAL> Values(const Row& row) {
  std::vector<pim::CEPROPVAL> values{{kOther, 0, row.label}};
  if (row.text) values.push_back({kText, 0, *row.text});
  if (row.number) values.push_back({kNumber, 0, *row.number});
  return values;
}

// SetUp mounts the volume before each test. Create declares the same three properties for every
// database, so tests differ only in their sort orders.
class PropertyVolumeTest : public velora::testing::DeviceTest {
 protected:
  // OPEN_ALWAYS makes the volume file on the first mount; the read-only and unmount tests later
  // remount with OPEN_EXISTING.
  void SetUp() override { ASSERT_TRUE(CeMountDBVolEx(&volume_, u"\\Data\\test.vol", OPEN_ALWAYS)); }

  CEOID Create(const std::u16string& name, std::vector<SORTORDERSPECEX> orders) {
    CEDBASEINFOEX info{name, std::move(orders)};
    const CEPROPSPEC properties[] = {{1, kText, 0}, {1, kNumber, 0}, {1, kOther, 0}};
    // Returns the new database's id, or 0 on failure with the reason in the last error.
    return CeCreateDatabaseWithProps(&volume_, info, properties);
  }

  HANDLE Open(const std::u16string& name, const SORTORDERSPECEX* order, DWORD flags = 0) {
    // A null session opens outside any transaction, which is how the transaction test reads as
    // another session. A null order reads in writing order.
    return CeOpenDatabaseInSession(nullptr, &volume_, name.c_str(), flags, order);
  }

  void Write(const std::u16string& name, const std::vector<Row>& rows) {
    HANDLE database = Open(name, nullptr);
    ASSERT_NE(database, INVALID_HANDLE_VALUE);
    // An ASSERT in this helper returns only from the helper, so the calling test goes on after a
    // refused row, with the failure recorded.
    for (const Row& row : rows) ASSERT_NE(CeWriteRecordProps(database, 0, Values(row)), 0u);
    CloseHandle(database);
  }

  // The labels from the current record on, read with automatic advance.
  static std::vector<std::u16string> LabelsFromCurrent(HANDLE database) {
    std::vector<std::u16string> labels;
    std::vector<pim::CEPROPVAL> values;
    // Asks only for the label, which Values puts in every record.
    const pim::CEPROPID ids[] = {kOther};
    // Each read moves to the next record because the caller opened with CEDB_AUTOINCREMENT. The
    // read returns 0 past the last record, which ends the loop.
    while (CeReadRecordPropsEx(database, ids, &values) != 0)
      labels.push_back(std::get<std::u16string>(values[0].value));
    return labels;
  }

  std::vector<std::u16string> Labels(const std::u16string& name, const SORTORDERSPECEX* order) {
    // CEDB_AUTOINCREMENT is what lets LabelsFromCurrent walk the records one read at a time.
    HANDLE database = Open(name, order, CEDB_AUTOINCREMENT);
    // A marker label, so a failed open shows as a mismatch with its own text instead of equalling
    // an empty database.
    if (database == INVALID_HANDLE_VALUE) return {u"(not opened)"};
    std::vector<std::u16string> labels;
    // The seek returns 0 when the database has no records, and the list stays empty.
    if (CeSeekDatabaseEx(database, CEDB_SEEK_BEGINNING, 0, nullptr) != 0) labels = LabelsFromCurrent(database);
    CloseHandle(database);
    return labels;
  }

  // Set by the mount in SetUp and again by each remount; every helper reaches the volume through
  // it.
  CEGUID volume_;
};

// A volume on read-only media mounts and reads as stored; a write or a new
// database fails as write protection and changes nothing.
TEST_F(PropertyVolumeTest, OnReadOnlyMediaItReadsAndEachWriteSaysTheMediaIsProtected) {
  ASSERT_NE(Create(u"t", {}), 0u);
  Write(u"t", {{u"kept", {}, 1}});
  // The view shows the device directory read-only. Without root it is not mounted and the test
  // skips.
  const velora::testing::ReadOnlyView view(device_.path());
  if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
  // With the device root moved to the view, the remount and every later call go through the
  // read-only copy of the same volume file.
  ce::SetDeviceRoot(view.path());
  ASSERT_TRUE(CeMountDBVolEx(&volume_, u"\\Data\\test.vol", OPEN_EXISTING)) << GetLastError();
  EXPECT_EQ(Labels(u"t", nullptr), std::vector<std::u16string>{u"kept"});
  HANDLE database = Open(u"t", nullptr);
  ASSERT_NE(database, INVALID_HANDLE_VALUE);
  // The write returns 0, and the last error names write protection rather than a generic failure.
  EXPECT_EQ(CeWriteRecordProps(database, 0, Values({u"refused", {}, 2})), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_PROTECT));
  CloseHandle(database);
  EXPECT_EQ(Create(u"new", {}), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_PROTECT));
  // Back on the writable root, the remount reads the same file, so "kept" alone shows that neither
  // refused change reached it.
  ce::SetDeviceRoot(device_.path());
  ASSERT_TRUE(CeMountDBVolEx(&volume_, u"\\Data\\test.vol", OPEN_EXISTING));
  EXPECT_EQ(Labels(u"t", nullptr), std::vector<std::u16string>{u"kept"}) << "a refused write changed nothing";
}

// One sort order, the rows to write, and the labels expected when the database is read back in
// that order.
struct OrderingCase {
  const char* name;
  SORTORDERSPECEX order;
  std::vector<Row> rows;  // written in this order
  std::vector<std::u16string> expected;
};

class OrderingTest : public PropertyVolumeTest, public ::testing::WithParamInterface<OrderingCase> {};

TEST_P(OrderingTest, RecordsComeInTheSortOrder) {
  const OrderingCase& c = GetParam();
  // The case's order is the only one declared and also the one opened with, since only a declared
  // order opens.
  ASSERT_NE(Create(u"t", {c.order}), 0u);
  Write(u"t", c.rows);
  EXPECT_EQ(Labels(u"t", &c.order), c.expected);
}

// Texts sort by UTF-16 code unit: "B" (0x42) comes before "a" (0x61), and the pair's leading unit
// lies below U+FF21. A missing value goes last in both directions, and equal keys keep writing
// order. In ASecondPropertyBreaksTies, x1 and x2 tie on "x", so the descending number puts x2
// first, then x1, then y9.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrderingTest,
    ::testing::Values(
        OrderingCase{"IntegersAreSigned",
                     Order({{kNumber, 0}}),
                     {{u"plus3", {}, 3}, {u"minus5", {}, -5}, {u"minus1", {}, -1}},
                     {u"minus5", u"minus1", u"plus3"}},
        OrderingCase{"TextsByCodeUnitSurrogatePairBeforeFullwidth",
                     Order({{kText, 0}}),
                     {{u"fullwidth", u"\uFF21", {}}, {u"pair", u"\U0001F600", {}}, {u"ascii", u"z", {}}},
                     {u"ascii", u"pair", u"fullwidth"}},
        OrderingCase{"CaseMattersUpperFirst",
                     Order({{kText, 0}}),
                     {{u"lower", u"a", {}}, {u"upper", u"B", {}}},
                     {u"upper", u"lower"}},
        OrderingCase{"AMissingPropertyLast",
                     Order({{kText, 0}}),
                     {{u"none", {}, 1}, {u"b", u"b", {}}, {u"a", u"a", {}}},
                     {u"a", u"b", u"none"}},
        OrderingCase{"DescendingKeepsMissingLast",
                     Order({{kNumber, CEDB_SORT_DESCENDING}}),
                     {{u"one", {}, 1}, {u"none", {}, {}}, {u"three", {}, 3}, {u"two", {}, 2}},
                     {u"three", u"two", u"one", u"none"}},
        OrderingCase{"TiesInTheOrderOfWriting",
                     Order({{kText, 0}}),
                     {{u"first", u"x", {}}, {u"early", u"a", {}}, {u"second", u"x", {}}, {u"third", u"x", {}}},
                     {u"early", u"first", u"second", u"third"}},
        OrderingCase{"ASecondPropertyBreaksTies",
                     Order({{kText, 0}, {kNumber, CEDB_SORT_DESCENDING}}),
                     {{u"x1", u"x", 1}, {u"y9", u"y", 9}, {u"x2", u"x", 2}},
                     {u"x2", u"x1", u"y9"}},
        OrderingCase{
            "EmptyTextBeforeAnyOther", Order({{kText, 0}}), {{u"a", u"a", {}}, {u"empty", u"", {}}}, {u"empty", u"a"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PropertyVolumeTest, WithoutASortOrderRecordsComeAsWritten) {
  ASSERT_NE(Create(u"t", {Order({{kText, 0}})}), 0u);
  Write(u"t", {{u"b", u"b", {}}, {u"a", u"a", {}}});
  // Opening with a null order ignores the declared text order, so "b" and then "a" come as
  // written.
  EXPECT_EQ(Labels(u"t", nullptr), (std::vector<std::u16string>{u"b", u"a"}));
}

TEST_F(PropertyVolumeTest, ANameIsMadeOnce) {
  // The name holds a quote, a double quote and a semicolon.
  ASSERT_NE(Create(u"O'Brien\"; x", {}), 0u);
  EXPECT_EQ(Create(u"O'Brien\"; x", {}), 0u);
  // A second Create with the same name fails with ERROR_ALREADY_EXISTS.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_NE(Create(u"O'Brien", {}), 0u) << "a name is data, matched whole";
  Write(u"O'Brien\"; x", {{u"kept", u"k", {}}});
  EXPECT_EQ(Labels(u"O'Brien\"; x", nullptr), (std::vector<std::u16string>{u"kept"}));
  // The prefix name is a separate database, and it stays empty.
  EXPECT_TRUE(Labels(u"O'Brien", nullptr).empty());
}

// Sets how many properties of one type to declare, how many sort orders to add, whether to add an
// order on an undeclared property, and whether creation should succeed.
struct CreateCase {
  const char* name;
  size_t properties;
  WORD type;
  size_t sortOrders;
  bool undeclaredSortProperty;
  bool made;
};

class CreateTest : public PropertyVolumeTest, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(CreateTest, TheDeclarationIsChecked) {
  const CreateCase& c = GetParam();
  std::vector<CEPROPSPEC> properties;
  for (size_t i = 0; i < c.properties; ++i)
    properties.push_back({1, (static_cast<pim::CEPROPID>(i) << 16) | c.type, 0});
  CEDBASEINFOEX info{u"t", {}};
  for (size_t i = 0; i < c.sortOrders; ++i) {
    // Order i keys property i modulo the count, with flags i / properties. With 10 properties and
    // 17 orders, orders 10 to 16 reuse properties 0 to 6 with flags 1, so no two orders are
    // identical.
    info.rgSortSpecs.push_back(
        Order({{properties[i % properties.size()].propid, static_cast<DWORD>(i / c.properties)}}));
  }
  // Index 40 is above every declared index in these cases, so this order keys a property the
  // declaration lacks.
  if (c.undeclaredSortProperty) info.rgSortSpecs.push_back(Order({{(40u << 16) | CEVT_I4, 0}}));
  const CEOID made = CeCreateDatabaseWithProps(&volume_, info, properties);
  EXPECT_EQ(made != 0, c.made);
  if (!c.made) {
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

// Each limit is probed on both sides: 32 properties make a database and 33 don't, 16 sort orders
// do and 17 don't. CEVT_FILETIME is refused as a property type. Every refusal reports
// ERROR_INVALID_PARAMETER.
INSTANTIATE_TEST_SUITE_P(Cases, CreateTest,
                         ::testing::Values(CreateCase{"ThirtyTwoProperties", 32, CEVT_I4, 1, false, true},
                                           CreateCase{"ThirtyThreeProperties", 33, CEVT_I4, 1, false, false},
                                           CreateCase{"SixteenSortOrders", 10, pim::CEVT_LPWSTR, 16, false, true},
                                           CreateCase{"SeventeenSortOrders", 10, pim::CEVT_LPWSTR, 17, false, false},
                                           CreateCase{"AnUnkeptType", 2, pim::CEVT_FILETIME, 1, false, false},
                                           CreateCase{"AnUndeclaredSortProperty", 2, CEVT_I4, 0, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PropertyVolumeTest, OnlyADeclaredSortOrderOpens) {
  const SORTORDERSPECEX declared = Order({{kText, 0}});
  ASSERT_NE(Create(u"t", {declared}), 0u);
  const SORTORDERSPECEX descending = Order({{kText, CEDB_SORT_DESCENDING}});
  const SORTORDERSPECEX unique = Order({{kText, 0}}, CEDB_SORT_UNIQUE);
  // The declared key in descending order, or with CEDB_SORT_UNIQUE added, is not the declared
  // order, so each open is refused as an invalid parameter.
  for (const SORTORDERSPECEX* order : {&descending, &unique}) {
    EXPECT_EQ(Open(u"t", order), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  // An unknown name reports ERROR_FILE_NOT_FOUND instead.
  EXPECT_EQ(Open(u"missing", nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(PropertyVolumeTest, AUniqueKeyRefusesASecondRecord) {
  // Uniqueness covers the whole key of text and number together.
  const SORTORDERSPECEX unique = Order({{kText, 0}, {kNumber, 0}}, CEDB_SORT_UNIQUE);
  ASSERT_NE(Create(u"t", {unique}), 0u);
  HANDLE database = Open(u"t", &unique);
  ASSERT_NE(CeWriteRecordProps(database, 0, Values({u"a", u"k", 1})), 0u);
  // ("K",1) and ("k",2) each differ from ("k",1), so both are kept; "d" repeats ("k",1) and is
  // refused with ERROR_ALREADY_EXISTS.
  EXPECT_NE(CeWriteRecordProps(database, 0, Values({u"b", u"K", 1})), 0u) << "texts differing by case differ";
  EXPECT_NE(CeWriteRecordProps(database, 0, Values({u"c", u"k", 2})), 0u);
  EXPECT_EQ(CeWriteRecordProps(database, 0, Values({u"d", u"k", 1})), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(database);
  // "K" sorts before "k", then the number rises: b, a, c. The refused d is absent.
  EXPECT_EQ(Labels(u"t", &unique), (std::vector<std::u16string>{u"b", u"a", u"c"}));
}

TEST_F(PropertyVolumeTest, AValueOfTheWrongTypeOrAnUndeclaredPropertyIsRefused) {
  ASSERT_NE(Create(u"t", {}), 0u);
  HANDLE database = Open(u"t", nullptr);
  // The number property given a text value.
  const std::vector<pim::CEPROPVAL> wrongType{{kNumber, 0, std::u16string(u"7")}};
  // Index 9 is not among the declared indexes 0 to 2.
  const std::vector<pim::CEPROPVAL> undeclared{{(9u << 16) | CEVT_I4, 0, int32_t{1}}};
  for (const auto& values : {wrongType, undeclared}) {
    EXPECT_EQ(CeWriteRecordProps(database, 0, values), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  CloseHandle(database);
  // Neither refused write left a record.
  EXPECT_TRUE(Labels(u"t", nullptr).empty());
}

// One seek and where it should land. The steps run in sequence on one handle, each starting where
// the last left off.
struct SeekStep {
  DWORD type;
  DWORD offset;                            // for BEGINNING and CURRENT
  std::vector<std::u16string> values;      // for the value seeks
  std::optional<std::u16string> expected;  // the label sought; none when the seek fails
};

struct SeekCase {
  const char* name;
  std::vector<SeekStep> steps;
};

class SeekTest : public PropertyVolumeTest, public ::testing::WithParamInterface<SeekCase> {};

// Records by text: "a"(a1), "b"(b1), "b"(b2), "bb"(bb), "B"(B): sorted B, a1, b1, b2, bb.
TEST_P(SeekTest, SeeksLandWhereTheyShould) {
  const SORTORDERSPECEX order = Order({{kText, 0}});
  ASSERT_NE(Create(u"t", {order}), 0u);
  Write(u"t", {{u"a1", u"a", {}}, {u"b1", u"b", {}}, {u"b2", u"b", {}}, {u"bb", u"bb", {}}, {u"B", u"B", {}}});
  HANDLE database = Open(u"t", &order);
  ASSERT_NE(database, INVALID_HANDLE_VALUE);
  const pim::CEPROPID ids[] = {kOther};
  // The handle is opened without CEDB_AUTOINCREMENT, so the checking read leaves the position
  // where the seek put it.
  for (size_t i = 0; i < GetParam().steps.size(); ++i) {
    const SeekStep& step = GetParam().steps[i];
    CEOID sought;
    // Positional seeks take an offset. The value seeks take text values, matched against the sort
    // order's key.
    if (step.type == CEDB_SEEK_BEGINNING || step.type == CEDB_SEEK_CURRENT) {
      sought = CeSeekDatabaseEx(database, step.type, step.offset, nullptr);
    } else {
      std::vector<pim::CEPROPVAL> values;
      for (const auto& text : step.values) values.push_back({kText, 0, text});
      sought = CeSeekDatabaseEx(database, step.type, values, nullptr);
    }
    // A failed seek must return 0. Where it leaves the position is checked by the following step,
    // as in CurrentMovesOnAndStopsAtTheEnd.
    if (!step.expected) {
      EXPECT_EQ(sought, 0u) << "step " << i;
      continue;
    }
    ASSERT_NE(sought, 0u) << "step " << i;
    std::vector<pim::CEPROPVAL> read;
    // The read returns the current record's id, which must equal the id the seek returned.
    ASSERT_EQ(CeReadRecordPropsEx(database, ids, &read), sought) << "step " << i;
    EXPECT_EQ(std::get<std::u16string>(read[0].value), *step.expected) << "step " << i;
  }
  CloseHandle(database);
}

// In the sorted order B, a1, b1, b2, bb, offset 4 from the beginning is bb and offset 5 is past
// the end. From b2, CURRENT 1 reaches bb, the next CURRENT 1 fails, and CURRENT 0 still finds bb.
// FIRSTEQUAL matches the whole text only, so "b " finds nothing. NEXTEQUAL looks only at the next
// record: from a1 it reaches b1, but from B it fails because a1 comes next. After FIRSTEQUAL lands
// on b1, CURRENT 2 counts through the whole order to bb.
INSTANTIATE_TEST_SUITE_P(Cases, SeekTest,
                         ::testing::Values(SeekCase{"BeginningCountsFromTheFirst",
                                                    {{CEDB_SEEK_BEGINNING, 0, {}, u"B"},
                                                     {CEDB_SEEK_BEGINNING, 4, {}, u"bb"},
                                                     {CEDB_SEEK_BEGINNING, 5, {}, {}}}},
                                           SeekCase{"CurrentMovesOnAndStopsAtTheEnd",
                                                    {{CEDB_SEEK_BEGINNING, 3, {}, u"b2"},
                                                     {CEDB_SEEK_CURRENT, 1, {}, u"bb"},
                                                     {CEDB_SEEK_CURRENT, 1, {}, {}},
                                                     {CEDB_SEEK_CURRENT, 0, {}, u"bb"}}},
                                           SeekCase{"FirstEqualIsExact",
                                                    {{CEDB_SEEK_VALUEFIRSTEQUAL, 0, {u"b"}, u"b1"},
                                                     {CEDB_SEEK_VALUEFIRSTEQUAL, 0, {u"B"}, u"B"},
                                                     {CEDB_SEEK_VALUEFIRSTEQUAL, 0, {u"c"}, {}},
                                                     {CEDB_SEEK_VALUEFIRSTEQUAL, 0, {u"b "}, {}}}},
                                           SeekCase{"NextEqualStopsAtAnotherKey",
                                                    {{CEDB_SEEK_VALUEFIRSTEQUAL, 0, {u"b"}, u"b1"},
                                                     {CEDB_SEEK_VALUENEXTEQUAL, 0, {u"b"}, u"b2"},
                                                     {CEDB_SEEK_VALUENEXTEQUAL, 0, {u"b"}, {}}}},
                                           SeekCase{"NextEqualFromAPlaceOfTheWholeOrder",
                                                    {{CEDB_SEEK_BEGINNING, 1, {}, u"a1"},
                                                     {CEDB_SEEK_VALUENEXTEQUAL, 0, {u"b"}, u"b1"},
                                                     {CEDB_SEEK_VALUENEXTEQUAL, 0, {u"b"}, u"b2"}}},
                                           SeekCase{"NextEqualSkippingARecordFails",
                                                    {{CEDB_SEEK_BEGINNING, 0, {}, u"B"},
                                                     {CEDB_SEEK_VALUENEXTEQUAL, 0, {u"b"}, {}}}},
                                           SeekCase{"CurrentAfterAValueSeekGoesOnInTheWholeOrder",
                                                    {{CEDB_SEEK_VALUEFIRSTEQUAL, 0, {u"b"}, u"b1"},
                                                     {CEDB_SEEK_CURRENT, 2, {}, u"bb"},
                                                     {CEDB_SEEK_VALUEFIRSTEQUAL, 0, {u"a"}, u"a1"},
                                                     {CEDB_SEEK_CURRENT, 1, {}, u"b1"}}},
                                           SeekCase{"NextEqualAtTheLastFails",
                                                    {{CEDB_SEEK_VALUEFIRSTEQUAL, 0, {u"bb"}, u"bb"},
                                                     {CEDB_SEEK_VALUENEXTEQUAL, 0, {u"bb"}, {}}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PropertyVolumeTest, AValueSeekNeedsASortOrder) {
  ASSERT_NE(Create(u"t", {}), 0u);
  Write(u"t", {{u"a", u"a", {}}});
  HANDLE database = Open(u"t", nullptr);
  const pim::CEPROPVAL value{kText, 0, std::u16string(u"a")};
  // Without a sort order there is no key to match, so the value seek fails with
  // ERROR_INVALID_PARAMETER.
  EXPECT_EQ(CeSeekDatabaseEx(database, CEDB_SEEK_VALUEFIRSTEQUAL, std::span(&value, 1), nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  CloseHandle(database);
}

TEST_F(PropertyVolumeTest, AMissingPropertyReadsAsNotFound) {
  ASSERT_NE(Create(u"t", {}), 0u);
  Write(u"t", {{u"a", {}, 4}});
  HANDLE database = Open(u"t", nullptr);
  ASSERT_NE(CeSeekDatabaseEx(database, CEDB_SEEK_BEGINNING, 0, nullptr), 0u);
  const pim::CEPROPID ids[] = {kText, kNumber};
  std::vector<pim::CEPROPVAL> values;
  ASSERT_NE(CeReadRecordPropsEx(database, ids, &values), 0u);
  // The absent text still takes its asked position, flagged CEDB_PROPNOTFOUND, so values follow
  // the order of ids; the present number carries no flags.
  EXPECT_EQ(values[0].flags & pim::CEDB_PROPNOTFOUND, pim::CEDB_PROPNOTFOUND);
  EXPECT_EQ(values[1].flags, 0);
  EXPECT_EQ(std::get<int32_t>(values[1].value), 4);
  CloseHandle(database);
}

TEST_F(PropertyVolumeTest, DeletingTheFirstUntilNoneIsLeftEmptiesTheDatabase) {
  const SORTORDERSPECEX order = Order({{kText, 0}});
  ASSERT_NE(Create(u"t", {order}), 0u);
  Write(u"t", {{u"c", u"c", {}}, {u"a", u"a", {}}, {u"b", u"b", {}}});
  HANDLE database = Open(u"t", &order);
  int deleted = 0;
  // Each pass seeks the first record anew and deletes it. The loop ends only when the seek returns
  // 0 on an empty database.
  for (CEOID first; (first = CeSeekDatabaseEx(database, CEDB_SEEK_BEGINNING, 0, nullptr)) != 0; ++deleted) {
    ASSERT_TRUE(CeDeleteRecord(database, first));
    // Stops the test on a fourth pass, so a delete that leaves its record cannot loop forever.
    ASSERT_LT(deleted, 3);
  }
  EXPECT_EQ(deleted, 3);
  CloseHandle(database);
  EXPECT_TRUE(Labels(u"t", &order).empty());
}

TEST_F(PropertyVolumeTest, ATransactionKeepsOrDropsItsWritesTogether) {
  ASSERT_NE(Create(u"t", {}), 0u);
  HANDLE session = CeCreateSession(&volume_);
  // The first round ends with FALSE and drops its two writes; the second commits. Both rounds use
  // the same session, while Labels opens with none, so during each round it must see nothing.
  for (const BOOL commit : {FALSE, TRUE}) {
    ASSERT_TRUE(CeBeginTransaction(session));
    // Opened in the session so its writes belong to the open transaction.
    HANDLE database = CeOpenDatabaseInSession(session, &volume_, u"t", 0);
    ASSERT_NE(CeWriteRecordProps(database, 0, Values({commit ? u"kept1" : u"dropped1", {}, {}})), 0u);
    ASSERT_NE(CeWriteRecordProps(database, 0, Values({commit ? u"kept2" : u"dropped2", {}, {}})), 0u);
    CloseHandle(database);
    EXPECT_TRUE(Labels(u"t", nullptr).empty()) << "another session sees nothing before the end";
    ASSERT_TRUE(CeEndTransaction(session, commit));
  }
  CloseHandle(session);
  // Only the committed round's labels remain, in writing order.
  EXPECT_EQ(Labels(u"t", nullptr), (std::vector<std::u16string>{u"kept1", u"kept2"}));
}

TEST_F(PropertyVolumeTest, AnUnmountedVolumeRefusesItsOpenHandles) {
  ASSERT_NE(Create(u"t", {}), 0u);
  Write(u"t", {{u"a", {}, {}}});
  HANDLE database = Open(u"t", nullptr);
  // A copy of the id is unmounted, so volume_ still holds the same id for the checks that follow.
  CEGUID unmounted = volume_;
  ASSERT_TRUE(CeUnmountDBVol(&unmounted));
  // The handle opened before the unmount can no longer seek.
  EXPECT_EQ(CeSeekDatabaseEx(database, CEDB_SEEK_BEGINNING, 0, nullptr), 0u);
  // The volume is already unmounted, so unmounting it again fails.
  EXPECT_FALSE(CeUnmountDBVol(&volume_));
  EXPECT_EQ(Open(u"t", nullptr), INVALID_HANDLE_VALUE);
  CloseHandle(database);
  // Remounting the same file brings back the database and its record.
  ASSERT_TRUE(CeMountDBVolEx(&volume_, u"\\Data\\test.vol", OPEN_EXISTING));
  EXPECT_EQ(Labels(u"t", nullptr), (std::vector<std::u16string>{u"a"})) << "the records stay in the file";
}

}  // namespace
