// Enumeration by index and RegQueryInfoKey against the rows read straight from
// registry.db, also while this and another connection change the key between
// the calls: every answer is the index'th name in name order at the moment of
// the call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/ce/registry/registry.h"
#include "platform/ce/registry/registry_store.h"
#include "platform/ce/sqlite_connection.h"
#include "tests/support/device_fixture.h"

namespace {

using ce::registry::KeyRef;
using ce::registry::Store;
using velora::testing::DeviceTest;

// One listed entry with its name and data. Sub-key rows keep the data empty, so values and
// sub-keys compare with one type.
struct Row {
  std::u16string name;
  std::vector<uint8_t> data;
  bool operator==(const Row&) const = default;
};

// The listing of a key as one plain SELECT sees it.
std::vector<Row> ReadRows(const std::filesystem::path& device, const char* sql, int64_t id) {
  // Each call opens its own connection to the device's file, so the reference comes from the file
  // itself rather than from the store under test.
  ce::sqlite::Connection db(device / "registry.db");
  ce::sqlite::Statement select = db.Prepare(sql);
  select.Bind(1, id);
  std::vector<Row> rows;
  // Column 0 is the name and column 1 the data; the sub-key query selects an empty blob as column
  // 1.
  while (select.Step() == SQLITE_ROW) {
    const auto data = select.ColumnBlob(1);
    rows.push_back(Row{select.ColumnText16(0), {data.begin(), data.end()}});
  }
  return rows;
}

class RegistryEnumTest : public DeviceTest {
 protected:
  static HKEY Create(HKEY root, const char16_t* path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    return key;
  }
  // The key's row id in registry.db, as the store resolves the handle; the reference queries
  // select by it.
  static int64_t IdOf(HKEY key) {
    KeyRef ref;
    EXPECT_EQ(Store::Current()->Resolve(key, &ref), ERROR_SUCCESS);
    return ref.id;
  }
  std::vector<Row> ReferenceValues(HKEY key) const {
    // The order is whatever ORDER BY name gives in the file, and every API listing must match it
    // row for row.
    return ReadRows(device_.path(), "SELECT name, data FROM vals WHERE key = ?1 ORDER BY name", IdOf(key));
  }
  std::vector<Row> ReferenceSubKeys(HKEY key) const {
    return ReadRows(device_.path(), "SELECT name, x'' FROM keys WHERE parent = ?1 ORDER BY name", IdOf(key));
  }

  // The value at an index, or nothing once past the last one.
  static std::optional<Row> ValueAt(HKEY key, DWORD index) {
    // Leaves room for the longest name and its terminator. On return, nameSize holds the length
    // without the terminator.
    char16_t name[kMaxRegistryKeyName + 1];
    DWORD nameSize = kMaxRegistryKeyName + 1;
    // 4096 bytes holds every value these tests read through ValueAt. dataSize comes back as the
    // value's real length, and the vector is cut to it.
    std::vector<uint8_t> data(4096);
    DWORD dataSize = static_cast<DWORD>(data.size());
    const LONG rc = RegEnumValueW(key, index, name, &nameSize, nullptr, nullptr, data.data(), &dataSize);
    // Past the last index the call answers ERROR_NO_MORE_ITEMS, which ends a listing as nullopt.
    if (rc == ERROR_NO_MORE_ITEMS) return std::nullopt;
    EXPECT_EQ(rc, ERROR_SUCCESS);
    data.resize(dataSize);
    return Row{std::u16string(name, nameSize), data};
  }
  static std::optional<Row> SubKeyAt(HKEY key, DWORD index) {
    char16_t name[kMaxRegistryKeyName + 1];
    DWORD nameSize = kMaxRegistryKeyName + 1;
    const LONG rc = RegEnumKeyExW(key, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) return std::nullopt;
    EXPECT_EQ(rc, ERROR_SUCCESS);
    return Row{std::u16string(name, nameSize), {}};
  }
  static std::vector<Row> ListValues(HKEY key) {
    std::vector<Row> rows;
    // Counts up from 0 until the first empty answer, so a listing is a series of separate index
    // calls.
    for (DWORD i = 0; auto row = ValueAt(key, i); ++i) rows.push_back(*row);
    return rows;
  }
  static std::vector<Row> ListSubKeys(HKEY key) {
    std::vector<Row> rows;
    for (DWORD i = 0; auto row = SubKeyAt(key, i); ++i) rows.push_back(*row);
    return rows;
  }
  // Asks only for the counts and longest lengths that KeyInfo holds; the class, security and time
  // outputs are passed as null.
  static ce::registry::KeyInfo Info(HKEY key) {
    ce::registry::KeyInfo info;
    EXPECT_EQ(RegQueryInfoKeyW(key,
                               nullptr,
                               nullptr,
                               nullptr,
                               &info.subKeys,
                               &info.maxSubKeyLength,
                               nullptr,
                               &info.values,
                               &info.maxValueNameLength,
                               &info.maxValueLength,
                               nullptr,
                               nullptr),
              ERROR_SUCCESS);
    return info;
  }
  static void SetBytes(HKEY key, const std::u16string& name, size_t size) {
    // Every byte of the value is the name's length plus the size, so values of another name or
    // size differ in content. For example, "ab" with size 5 holds five bytes of 7.
    const std::vector<BYTE> data(size, static_cast<BYTE>(name.size() + size));
    ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
  }
};

std::vector<std::u16string> NamesOf(const std::vector<Row>& rows) {
  std::vector<std::u16string> names;
  for (const auto& row : rows) names.push_back(row.name);
  return names;
}

// When listed is set, it is compared with the reference query, so it pins the file's order as well
// as the API's.
struct KeyCase {
  const char* what;
  std::vector<std::u16string> written;  // in this order, each as a value and as a sub-key
  std::vector<std::u16string> listed;   // by hand; empty for generated cases
};

// Gives 1500 names counted down from 1499, with odd numbers in lower case and even ones in upper
// case. Written order is thus neither name order nor one case: 1499 gives item1499 and 1498 gives
// ITEM1498.
std::vector<std::u16string> ManyNames() {
  std::vector<std::u16string> names;
  for (int i = 1500; i-- > 0;) {
    char text[16];
    std::snprintf(text, sizeof text, i % 2 ? "item%04d" : "ITEM%04d", i);
    names.emplace_back(text, text + std::char_traits<char>::length(text));
  }
  return names;
}

void PrintTo(const KeyCase& param, std::ostream* out) { *out << param.what; }

class RegistryEnumCaseTest : public RegistryEnumTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(RegistryEnumCaseTest, ListingAndInfoMatchAPlainSelect) {
  const auto& param = GetParam();
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Zeq\\Listed");
  for (size_t i = 0; i < param.written.size(); ++i) {
    // Sizes run from 0 to 36 bytes by position, so empty values are covered and the longest data
    // varies between cases.
    SetBytes(key, param.written[i], i % 37);
    // Each name is also made a sub-key, which is closed at once because only its row matters.
    RegCloseKey(Create(key, param.written[i].c_str()));
  }

  const auto values = ReferenceValues(key);
  const auto subKeys = ReferenceSubKeys(key);
  // Generated cases carry no hand listing and are checked only against the reference.
  if (!param.listed.empty()) {
    EXPECT_EQ(NamesOf(values), param.listed);
  }
  // Twice: a second listing starts over at index 0.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(ListValues(key), values);
    EXPECT_EQ(ListSubKeys(key), subKeys);
  }

  // Works out the expected info from the reference rows: the counts, the longest name in UTF-16
  // units, and the longest data in bytes.
  ce::registry::KeyInfo expected;
  expected.values = static_cast<DWORD>(values.size());
  expected.subKeys = static_cast<DWORD>(subKeys.size());
  for (const auto& row : values) {
    expected.maxValueNameLength = std::max(expected.maxValueNameLength, static_cast<DWORD>(row.name.size()));
    expected.maxValueLength = std::max(expected.maxValueLength, static_cast<DWORD>(row.data.size()));
  }
  for (const auto& row : subKeys) {
    expected.maxSubKeyLength = std::max(expected.maxSubKeyLength, static_cast<DWORD>(row.name.size()));
  }
  // Asked twice, so the second answer must be as right as the first.
  for (int pass = 0; pass < 2; ++pass) {
    const auto info = Info(key);
    EXPECT_EQ(info.values, expected.values);
    EXPECT_EQ(info.subKeys, expected.subKeys);
    EXPECT_EQ(info.maxValueNameLength, expected.maxValueNameLength);
    EXPECT_EQ(info.maxValueLength, expected.maxValueLength);
    EXPECT_EQ(info.maxSubKeyLength, expected.maxSubKeyLength);
  }
  RegCloseKey(key);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, RegistryEnumCaseTest,
    ::testing::Values(
        KeyCase{"Empty", {}, {}}, KeyCase{"OneValue", {u"Only"}, {u"Only"}},
        // The first case written is kept; the second write is to the same name.
        KeyCase{"NamesDifferingInCase", {u"b", u"B", u"a", u"A", u"Ab"}, {u"a", u"Ab", u"b"}},
        // Only ASCII letters fold; other letters order by their encoding, and a
        // letter outside the BMP counts two UTF-16 units in the longest name.
        KeyCase{"NonAsciiNames",
                {u"\u00e9mile", u"Zebra", u"\u00c9mile", u"apple", u"\u00c4PFEL", u"\u00e4pfel", u"\U0001F600smile"},
                {u"apple", u"Zebra", u"\u00c4PFEL", u"\u00c9mile", u"\u00e4pfel", u"\u00e9mile", u"\U0001F600smile"}},
        KeyCase{"ManyValues", ManyNames(), {}}),
    [](const auto& info) { return info.param.what; });

// Values too large to read ahead many at a time are still listed whole, and a
// caller told ERROR_MORE_DATA that asks again with room gets the same row.
TEST_F(RegistryEnumTest, LargeValuesAreListedWholeAndAskingAgainWithRoomGetsTheSameRow) {
  // Writes six values named f down to a, each over 150,000 bytes and one byte longer than the one
  // before, in reverse name order.
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Zeq\\Large");
  for (char16_t i = 0; i < 6; ++i) SetBytes(key, std::u16string(1, static_cast<char16_t>(u'f' - i)), 150'000 + i);
  const auto expected = ReferenceValues(key);
  ASSERT_EQ(expected.size(), 6u);
  // Runs one index past the end, where the answer must be ERROR_NO_MORE_ITEMS.
  for (DWORD i = 0; i <= expected.size(); ++i) {
    SCOPED_TRACE(i);
    char16_t name[8];
    DWORD nameSize = 8;
    // 16 bytes is too small for every one of these values, so each first call answers
    // ERROR_MORE_DATA and puts the needed size in size.
    std::vector<BYTE> data(16);
    DWORD size = static_cast<DWORD>(data.size());
    const LONG rc = RegEnumValueW(key, i, name, &nameSize, nullptr, nullptr, data.data(), &size);
    if (i == expected.size()) {
      EXPECT_EQ(rc, ERROR_NO_MORE_ITEMS);
      break;
    }
    ASSERT_EQ(rc, ERROR_MORE_DATA);
    ASSERT_EQ(size, expected[i].data.size());
    data.resize(size);
    // nameSize is reset because the first call may have changed it; size already holds the needed
    // length.
    nameSize = 8;
    ASSERT_EQ(RegEnumValueW(key, i, name, &nameSize, nullptr, nullptr, data.data(), &size), ERROR_SUCCESS);
    // The second call at the same index must give the row the reference lists there, name and
    // every byte.
    EXPECT_EQ((Row{std::u16string(name, nameSize), data}), expected[i]);
  }
  RegCloseKey(key);
}

// A registry written before keys recorded their last change opens, and its
// keys' counts follow writes like any other's.
TEST_F(RegistryEnumTest, ARegistryFromBeforeKeysRecordedTheirChangesIsUpgraded) {
  {
    // Writes the older schema straight into the file before any registry call in this test. Its
    // keys table has only id, parent and name, and it holds one value under HKEY_CURRENT_USER\Old.
    ce::sqlite::Connection db(device_.path() / "registry.db");
    ASSERT_EQ(db.Execute(R"sql(
      CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,
        name TEXT NOT NULL COLLATE NOCASE, UNIQUE(parent, name));
      INSERT INTO keys(id, parent, name) VALUES (1, 0, 'HKEY_LOCAL_MACHINE'), (2, 0, 'HKEY_CURRENT_USER'),
        (3, 2, 'Old');
      CREATE TABLE vals(key INTEGER NOT NULL, name TEXT NOT NULL COLLATE NOCASE, type INTEGER NOT NULL,
        data BLOB NOT NULL, PRIMARY KEY(key, name)) WITHOUT ROWID;
      INSERT INTO vals VALUES (3, 'Kept', 4, x'01000000');)sql"),
              SQLITE_OK);
  }
  // Create on an existing key opens it, and the key is reached through the old rows.
  HKEY key = Create(HKEY_CURRENT_USER, u"Old");
  EXPECT_EQ(Info(key).values, 1u);
  EXPECT_EQ(ListValues(key), (std::vector<Row>{{u"Kept", {1, 0, 0, 0}}}));
  // A write after opening the old file must show in the count.
  SetBytes(key, u"Added", 3);
  EXPECT_EQ(Info(key).values, 2u);
  RegCloseKey(key);
}

// A change between two calls, made through this process's store or through a
// second connection to the same file (as another process would).
enum class By { ThisStore, OtherConnection };

// One step of a script: either a read at an index, checked against the reference at that moment,
// or a named change made through the chosen connection. Reads ignore name and by, and changes
// ignore index.
struct Step {
  enum { ValueAt, SubKeyAt, Set, Delete, AddSubKey, DropSubKey } what;
  DWORD index = 0;
  std::u16string name = {};
  By by = By::ThisStore;
};

class RegistryEnumSequenceTest : public RegistryEnumTest {
 protected:
  // The key starts with values and sub-keys named c, e, g and i, each value 4 bytes long. A second
  // Store on the same file is then opened at the same key.
  void SetUp() override {
    key_ = Create(HKEY_CURRENT_USER, u"Software\\Zeq\\Changing");
    for (const auto* name : {u"c", u"e", u"g", u"i"}) {
      SetBytes(key_, name, 4);
      RegCloseKey(Create(key_, name));
    }
    other_.emplace(device_.path());
    KeyRef root;
    ASSERT_EQ(other_->Resolve(HKEY_CURRENT_USER, &root), ERROR_SUCCESS);
    ASSERT_EQ(other_->Open(root, u"Software\\Zeq\\Changing", &otherKey_), ERROR_SUCCESS);
  }
  void TearDown() override { RegCloseKey(key_); }

  // Each read is checked against a fresh reference query, so the expected row at an index is the
  // one at that moment, whatever changed before.
  void Run(const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "step " << i);
      const Step& step = steps[i];
      const bool here = step.by == By::ThisStore;
      const BYTE data[] = {1, 2, 3};
      switch (step.what) {
        case Step::ValueAt: {
          const auto rows = ReferenceValues(key_);
          // Past the end the expected answer is nothing, as ValueAt returns for
          // ERROR_NO_MORE_ITEMS.
          const auto expected = step.index < rows.size() ? std::optional(rows[step.index]) : std::nullopt;
          EXPECT_EQ(ValueAt(key_, step.index), expected);
          break;
        }
        case Step::SubKeyAt: {
          const auto rows = ReferenceSubKeys(key_);
          const auto expected = step.index < rows.size() ? std::optional(rows[step.index]) : std::nullopt;
          EXPECT_EQ(SubKeyAt(key_, step.index), expected);
          break;
        }
        case Step::Set:
          // Changes through this store use the Reg calls on key_, and the other connection uses
          // its Store methods on otherKey_. Both write the same three bytes.
          ASSERT_EQ(here ? RegSetValueExW(key_, step.name.c_str(), 0, REG_BINARY, data, sizeof data)
                         : other_->SetValue(otherKey_, step.name, REG_BINARY, data, sizeof data),
                    ERROR_SUCCESS);
          break;
        case Step::Delete:
          ASSERT_EQ(here ? RegDeleteValueW(key_, step.name.c_str()) : other_->DeleteValue(otherKey_, step.name),
                    ERROR_SUCCESS);
          break;
        case Step::AddSubKey: {
          KeyRef made;
          if (here) {
            RegCloseKey(Create(key_, step.name.c_str()));
          } else {
            ASSERT_EQ(other_->Create(otherKey_, step.name, &made, nullptr), ERROR_SUCCESS);
          }
          break;
        }
        case Step::DropSubKey:
          ASSERT_EQ(here ? RegDeleteKeyW(key_, step.name.c_str()) : other_->DeleteKey(otherKey_, step.name),
                    ERROR_SUCCESS);
          break;
      }
    }
  }

  HKEY key_ = nullptr;
  std::optional<Store> other_;
  KeyRef otherKey_;
};

TEST_F(RegistryEnumSequenceTest, ValuesAddedOrDeletedBetweenCallsMoveTheIndexes) {
  // The script runs once for each connection and ends by setting c, e, g and i again, so the
  // second run starts with the same names.
  for (const By by : {By::ThisStore, By::OtherConnection}) {
    SCOPED_TRACE(by == By::ThisStore ? "this store" : "other connection");
    Run({
        {Step::ValueAt, 0},          {Step::ValueAt, 1},  // e
        {Step::Set, 0, u"a", by},                         // before the cursor: everything moves one on
        {Step::ValueAt, 2},                               // e again, not g
        {Step::ValueAt, 3},                               // g
        {Step::Delete, 0, u"C", by},                      // before the cursor, named in another case
        {Step::ValueAt, 4},                               // past the end now
        {Step::ValueAt, 0},          {Step::ValueAt, 1},          {Step::Set, 0, u"F", by},  // after the cursor
        {Step::ValueAt, 2},                                                                  // F
        {Step::ValueAt, 3},          {Step::Set, 0, u"g", by},     // rewrites a value without moving any
        {Step::ValueAt, 4},          {Step::Delete, 0, u"i", by},  // the next one goes away
        {Step::ValueAt, 5},          {Step::ValueAt, 4},           // going back is a fresh count
        {Step::Delete, 0, u"a", by}, {Step::Delete, 0, u"e", by}, {Step::Delete, 0, u"F", by},
        {Step::Delete, 0, u"g", by}, {Step::ValueAt, 0},  // empty
        {Step::Set, 0, u"c", by},    {Step::Set, 0, u"e", by},    {Step::Set, 0, u"g", by},
        {Step::Set, 0, u"i", by},
    });
  }
}

TEST_F(RegistryEnumSequenceTest, SubKeysAddedOrDeletedBetweenCallsMoveTheIndexes) {
  for (const By by : {By::ThisStore, By::OtherConnection}) {
    SCOPED_TRACE(by == By::ThisStore ? "this store" : "other connection");
    // Adding A before the cursor and dropping G, named in another case, shift the indexes as
    // values do. Dropping A and adding g ends with c, e, g and i again.
    Run({
        {Step::SubKeyAt, 0},
        {Step::SubKeyAt, 1},
        {Step::AddSubKey, 0, u"A", by},
        {Step::SubKeyAt, 2},
        {Step::DropSubKey, 0, u"G", by},
        {Step::SubKeyAt, 3},
        {Step::SubKeyAt, 4},
        {Step::SubKeyAt, 0},
        {Step::SubKeyAt, 1},
        {Step::DropSubKey, 0, u"A", by},
        {Step::SubKeyAt, 2},
        {Step::AddSubKey, 0, u"g", by},
        {Step::SubKeyAt, 3},
        {Step::SubKeyAt, 4},
    });
  }
}

TEST_F(RegistryEnumSequenceTest, InfoFollowsChangesFromEitherConnection) {
  // A first call before the change, so the second call must reflect the other connection's write.
  Info(key_);
  const BYTE big[100] = {};
  // Adds a fifth value with a ten-unit name and 100 bytes, longer on both counts than the four
  // one-letter values of 4 bytes.
  ASSERT_EQ(other_->SetValue(otherKey_, u"LongerName", REG_BINARY, big, sizeof big), ERROR_SUCCESS);
  auto info = Info(key_);
  EXPECT_EQ(info.values, 5u);
  EXPECT_EQ(info.maxValueNameLength, 10u);
  EXPECT_EQ(info.maxValueLength, 100u);

  // After the delete, the longest value name is one unit and the longest data is 4 bytes again.
  // Sub\Deeper adds one direct sub-key, Sub, whose three units are the longest; Deeper under it is
  // not counted.
  ASSERT_EQ(RegDeleteValueW(key_, u"LongerName"), ERROR_SUCCESS);
  KeyRef made;
  ASSERT_EQ(other_->Create(otherKey_, u"Sub\\Deeper", &made, nullptr), ERROR_SUCCESS);
  info = Info(key_);
  EXPECT_EQ(info.values, 4u);
  EXPECT_EQ(info.maxValueNameLength, 1u);
  EXPECT_EQ(info.maxValueLength, 4u);
  EXPECT_EQ(info.subKeys, 5u);
  EXPECT_EQ(info.maxSubKeyLength, 3u);
}

// Writes elsewhere leave the key's counts as they were; writes to its values
// or its direct sub-keys change them, made by this store or another
// connection, whatever other writes came between.
TEST_F(RegistryEnumSequenceTest, InfoIsKeptAcrossWritesElsewhereAndRedoneAfterWritesToTheKey) {
  enum Action { MakeKey, SetValue, DropKey };
  struct Write {
    const char* what;
    Action action;
    const char16_t* key;  // under HKEY_CURRENT_USER
    By by;
  };
  // Writes to a sibling, a sub-key's value, a grandchild or the parent must not be counted, while
  // writes to the key's values and direct sub-keys must be. CHANGING in another case names the
  // same key.
  const Write writes[] = {
      {"a sibling whose name starts with the key's", SetValue, u"Software\\Zeq\\Changing2", By::OtherConnection},
      {"a value of a sub-key", SetValue, u"Software\\Zeq\\Changing\\c", By::ThisStore},
      {"a grandchild key", MakeKey, u"Software\\Zeq\\Changing\\c\\deeper", By::OtherConnection},
      {"a grandchild key gone", DropKey, u"Software\\Zeq\\Changing\\c\\deeper", By::ThisStore},
      {"a value of the key", SetValue, u"Software\\Zeq\\Changing", By::OtherConnection},
      {"a value of the parent", SetValue, u"Software\\Zeq", By::ThisStore},
      {"a sub-key of the key", MakeKey, u"Software\\Zeq\\CHANGING\\Longest", By::OtherConnection},
      {"a value of the key, again", SetValue, u"Software\\Zeq\\Changing", By::ThisStore},
      {"a sub-key of the key gone", DropKey, u"Software\\Zeq\\Changing\\Longest", By::ThisStore},
      {"another one gone", DropKey, u"Software\\Zeq\\Changing\\c", By::OtherConnection},
  };
  // Writes by the other connection name their keys from this resolved root.
  KeyRef root;
  ASSERT_EQ(other_->Resolve(HKEY_CURRENT_USER, &root), ERROR_SUCCESS);
  Info(key_);
  for (size_t i = 0; i < std::size(writes); ++i) {
    const Write& write = writes[i];
    SCOPED_TRACE(write.what);
    // Each write to a value makes a name of its own, longer than the last.
    const std::u16string name(i + 2, u'v');
    const BYTE data[7] = {};
    if (write.by == By::ThisStore) {
      if (write.action == DropKey) {
        ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, write.key), ERROR_SUCCESS);
      } else {
        HKEY key = Create(HKEY_CURRENT_USER, write.key);
        if (write.action == SetValue) {
          ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_BINARY, data, 7), ERROR_SUCCESS);
        }
        RegCloseKey(key);
      }
    } else if (write.action == DropKey) {
      ASSERT_EQ(other_->DeleteKey(root, write.key), ERROR_SUCCESS);
    } else {
      KeyRef key;
      ASSERT_EQ(other_->Create(root, write.key, &key, nullptr), ERROR_SUCCESS);
      if (write.action == SetValue) {
        ASSERT_EQ(other_->SetValue(key, name, REG_BINARY, data, 7), ERROR_SUCCESS);
      }
    }
    // The reference is read again after each write and the whole info compared with it, so every
    // step checks all the counts, not only what changed.
    const auto values = ReferenceValues(key_);
    const auto subKeys = ReferenceSubKeys(key_);
    const auto info = Info(key_);
    EXPECT_EQ(info.values, values.size());
    EXPECT_EQ(info.subKeys, subKeys.size());
    DWORD longestValueName = 0, longestSubKey = 0;
    for (const auto& row : values) longestValueName = std::max(longestValueName, static_cast<DWORD>(row.name.size()));
    for (const auto& row : subKeys) longestSubKey = std::max(longestSubKey, static_cast<DWORD>(row.name.size()));
    EXPECT_EQ(info.maxValueNameLength, longestValueName);
    EXPECT_EQ(info.maxSubKeyLength, longestSubKey);
  }
}

// Reads index 0 of both listings and the info first, so the deletion comes mid-listing.
TEST_F(RegistryEnumSequenceTest, AKeyDeletedByAnotherConnectionMidListingIsDeleted) {
  ASSERT_TRUE(ValueAt(key_, 0).has_value());
  ASSERT_TRUE(SubKeyAt(key_, 0).has_value());
  Info(key_);
  KeyRef root;
  ASSERT_EQ(other_->Resolve(HKEY_CURRENT_USER, &root), ERROR_SUCCESS);
  // Deletes the key, along with its four sub-keys, through the other connection while key_ stays
  // open.
  ASSERT_EQ(other_->DeleteKey(root, u"Software\\Zeq\\Changing"), ERROR_SUCCESS);

  char16_t name[8];
  DWORD nameSize = 8;
  // Each call on the still-open handle answers ERROR_KEY_DELETED rather than a row or
  // ERROR_NO_MORE_ITEMS, even with no data buffer passed.
  EXPECT_EQ(RegEnumValueW(key_, 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  nameSize = 8;
  EXPECT_EQ(RegEnumKeyExW(key_, 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  DWORD values = 0;
  EXPECT_EQ(
      RegQueryInfoKeyW(
          key_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr, nullptr),
      ERROR_KEY_DELETED);
}

}  // namespace
