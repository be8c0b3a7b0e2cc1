/*
 * Tests ClientDatabase over stored MMS messages. Messages are written with mms::AddMms and then
 * read back as a linked chain from ReadAllMessage, deleted by key, or opened by key, which starts
 * the client program named in the registry. Program starts are seen through the device journal,
 * and deletions through a DWORD flag under the client key. Parameterised suites check how a key of
 * any length fits its fixed record field, and that only an absolute program path is started.
 */
#include "platform/mms/client_database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/registry/registry.h"
#include "platform/mms/client_program.h"
#include "platform/mms/mms_store.h"
#include "tests/support/device_fixture.h"

namespace {

using mms::ClientDatabase;
using mms::StoredMms;

constexpr char16_t kProgramsKey[] = u"Software\\Velora\\Device\\Programs";

class ClientDatabaseTest : public velora::testing::DeviceTest {
 protected:
  // The sender defaults to "+100" and the body comes from the key, so tests vary only the key, the
  // time and sometimes the address.
  static void Add(const std::u16string& key, FILETIME time, const std::u16string& address = u"+100") {
    ASSERT_TRUE(mms::AddMms(StoredMms{key, address, u"text of " + key, u"", time, 135}));
  }
  // A failed journal read gives the single line "?", so it shows up as a mismatch instead of
  // passing as an empty journal.
  static std::vector<std::string> Journal() { return ce::ReadJournalLines().value_or(std::vector<std::string>{"?"}); }
  static DWORD Flag() {
    // Starts at 7, so an absent flag can be told apart from the 0 and 1 that the tests expect.
    DWORD flag = 7;
    RegistryGetDWORD(HKEY_LOCAL_MACHINE, mms::kClientKey, mms::kDeletionFlag, &flag);
    return flag;
  }
  static std::vector<std::u16string> Keys(ClientDatabase& client) {
    mms::MessageNode* node = nullptr;
    int count = -1;
    // Follows next from the head until it reaches null, and checks that the reported count equals
    // the number of nodes.
    EXPECT_EQ(client.ReadAllMessage(mms::kAllMessages, &node, &count), 0);
    std::vector<std::u16string> keys;
    for (; node != nullptr; node = node->next) keys.emplace_back(mms::FieldText(node->record->key));
    EXPECT_EQ(count, static_cast<int>(keys.size()));
    return keys;
  }
};

TEST_F(ClientDatabaseTest, ChainHoldsEveryMessageNewestFirstAndLaterAdditionFirstAtEqualTimes) {
  Add(u"old", 100);
  Add(u"new", 300);
  Add(u"tie-a", 200);
  Add(u"tie-b", 200);
  ClientDatabase client;
  // The times 300, 200, 200 and 100 give newest first. Of the two at 200, tie-b was added later
  // and comes before tie-a.
  EXPECT_EQ(Keys(client), (std::vector<std::u16string>{u"new", u"tie-b", u"tie-a", u"old"}));
}

TEST_F(ClientDatabaseTest, EmptyDatabaseGivesNoChain) {
  ClientDatabase client;
  // The head starts as a non-null value, so the test proves that ReadAllMessage writes null for an
  // empty database.
  mms::MessageNode* node = reinterpret_cast<mms::MessageNode*>(1);
  int count = -1;
  EXPECT_EQ(client.ReadAllMessage(mms::kAllMessages, &node, &count), 0);
  EXPECT_EQ(node, nullptr);
  EXPECT_EQ(count, 0);
}

struct FieldCase {
  const char* name;
  // The cases put the field at 24 characters: 23 leaves room for a terminator and 24 does not.
  size_t keyLength;
  size_t expectedLength;  // what FieldText reads back
  bool terminated;
};

class RecordFieldTest : public ClientDatabaseTest, public ::testing::WithParamInterface<FieldCase> {};

// A key as long as its field, or longer, fills it with no terminator; the
// address that follows in the record must not be read as part of it.
TEST_P(RecordFieldTest, KeyFillsItsFieldAtMost) {
  // With a 40-character key the field holds the first 24 characters with no terminator, and
  // FieldText must stop at the end of the field without running into "ADDRESS".
  Add(std::u16string(GetParam().keyLength, u'k'), 1, u"ADDRESS");
  ClientDatabase client;
  mms::MessageNode* node = nullptr;
  int count = 0;
  ASSERT_EQ(client.ReadAllMessage(mms::kAllMessages, &node, &count), 0);
  ASSERT_EQ(count, 1);
  const auto& key = node->record->key;
  EXPECT_EQ(mms::FieldText(key), std::u16string(GetParam().expectedLength, u'k'));
  EXPECT_EQ(key[mms::kKeyChars - 1] == u'\0', GetParam().terminated);
  EXPECT_EQ(mms::FieldText(node->record->senderAddress), u"ADDRESS");
}

INSTANTIATE_TEST_SUITE_P(Lengths, RecordFieldTest,
                         ::testing::Values(FieldCase{"Short", 5, 5, true},
                                           FieldCase{"OneShortOfTheField", 23, 23, true},
                                           FieldCase{"AsLongAsTheField", 24, 24, false},
                                           FieldCase{"Longer", 40, 24, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientDatabaseTest, DeleteRemovesEveryMessageOfTheKeyAndSetsTheFlag) {
  Add(u"twice", 1);
  Add(u"twice", 2);
  Add(u"kept", 3);
  ClientDatabase client;
  // One call removes both messages under "twice", and the flag then reads 1.
  EXPECT_EQ(client.DeleteMessage(mms::kAllMessages, u"twice"), 0);
  EXPECT_EQ(Keys(client), std::vector<std::u16string>{u"kept"});
  EXPECT_EQ(Flag(), 1u);
}

TEST_F(ClientDatabaseTest, DeletingAnAbsentKeyLeavesTheFlag) {
  Add(u"kept", 1);
  ASSERT_TRUE(SUCCEEDED(RegistrySetDWORD(HKEY_LOCAL_MACHINE, mms::kClientKey, mms::kDeletionFlag, 0)));
  ClientDatabase client;
  // Keys match case-sensitively. "Kept" does not find "kept", so the call returns -1 and the flag
  // stays at the 0 set beforehand.
  EXPECT_EQ(client.DeleteMessage(mms::kAllMessages, u"Kept"), -1);
  EXPECT_EQ(Flag(), 0u);
  EXPECT_EQ(Keys(client), std::vector<std::u16string>{u"kept"});
}

TEST_F(ClientDatabaseTest, OpenStartsTheConfiguredProgramWithTheKeyAsItsOwnArgument) {
  // The spaces and quotes in the key show that it reaches the program as one argument, unchanged.
  Add(u"a \"b\" c", 1);
  ASSERT_TRUE(
      SUCCEEDED(RegistrySetString(HKEY_LOCAL_MACHINE, kProgramsKey, mms::kClientProgram, u"\\Windows\\MMSC.exe")));
  ClientDatabase client;
  EXPECT_EQ(client.OpenMessageByKey(mms::kAllMessages, u"absent"), -1);
  EXPECT_EQ(client.OpenMessageByKey(mms::kAllMessages, u"a \"b\" c"), 0);
  // The journal line holds the path, "-open" and the key, separated by tabs.
  EXPECT_EQ(Journal(), std::vector<std::string>{"exec \\Windows\\MMSC.exe\t-open\ta \"b\" c"});
}

struct ProgramCase {
  const char* name;
  const char16_t* configured;  // null: no value
};

class ClientProgramTest : public ClientDatabaseTest, public ::testing::WithParamInterface<ProgramCase> {};

// A program reached by a bare or relative name would be whichever file of
// that name comes first; only an absolute device path is started.
TEST_P(ClientProgramTest, NothingStartsWithoutAnAbsolutePath) {
  // A null case leaves the value unset.
  if (GetParam().configured != nullptr) {
    ASSERT_TRUE(
        SUCCEEDED(RegistrySetString(HKEY_LOCAL_MACHINE, kProgramsKey, mms::kClientProgram, GetParam().configured)));
  }
  const std::u16string arguments[] = {u"0", u"MSG_BOX"};
  EXPECT_FALSE(mms::StartClient(arguments));
  // An empty journal shows that nothing was started.
  EXPECT_EQ(Journal(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Paths, ClientProgramTest,
                         ::testing::Values(ProgramCase{"Missing", nullptr}, ProgramCase{"Empty", u""},
                                           ProgramCase{"BareName", u"MMSC.exe"},
                                           ProgramCase{"Relative", u"Windows\\MMSC.exe"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
