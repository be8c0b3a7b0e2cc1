// The contact store on its own: identifiers, named properties, what Save
// stores and what the store works out itself.
#include <optional>
#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/sqlite_connection.h"
#include "platform/pim/pim_store.h"
#include "tests/support/read_only_view.h"
#include "tests/platform/pim/pim_fixture.h"

namespace {

using velora::testing::PimTest;

// Gives nullopt when GetProps fails or flags the value CEDB_PROPNOTFOUND. std::get throws
// std::bad_variant_access if the value is not text.
std::optional<std::u16string> Text(pim::Item& item, pim::CEPROPID id) {
  std::vector<pim::CEPROPVAL> values;
  const pim::CEPROPID ids[] = {id};
  if (FAILED(item.GetProps(ids, &values)) || (values[0].flags & pim::CEDB_PROPNOTFOUND)) return std::nullopt;
  return std::get<std::u16string>(values[0].value);
}

TEST_F(PimTest, NamedPropertyHasOneIdentifierInEveryProgramWhateverItsCase) {
  pim::PimStore other(device_.path());
  pim::CEPROPID mine = 0, theirs = 0, another = 0;
  const std::u16string_view name[] = {u"ZeqFavorite"};
  // The name is created through the application and then looked up through the second store in
  // other letter case, which must give the same identifier.
  ASSERT_EQ(application_->GetIDsFromNames(name, pim::CEVT_BOOL | pim::PIM_CREATE | pim::PIM_INDEXED, &mine), S_OK);
  ASSERT_EQ(other.IdFromName(u"zeqFAVORITE", pim::CEVT_BOOL, &theirs), S_OK);
  ASSERT_EQ(other.IdFromName(u"ZeqFavoriteNumber", pim::CEVT_UI4 | pim::PIM_CREATE, &another), S_OK);
  EXPECT_EQ(mine, theirs);
  // TypeOf reads back the type an identifier was created with; the two different names must also
  // differ in their upper 16 bits.
  EXPECT_EQ(pim::TypeOf(mine), pim::CEVT_BOOL);
  EXPECT_EQ(pim::TypeOf(another), pim::CEVT_UI4);
  EXPECT_NE(mine >> 16, another >> 16);
  // Without the create flag a missing name is no identifier.
  EXPECT_EQ(other.IdFromName(u"NoSuchName", pim::CEVT_BOOL, &theirs), E_INVALIDARG);
}

// Deleting contact 2 does not free its identifier: the next contact gets 3, and opening 2 is
// refused.
TEST_F(PimTest, IdentifiersCountUpAndAreNeverHandedOutAgain) {
  const int32_t first = AddContact({{pim::PIMPR_FIRST_NAME, 0, u"A"}});
  const int32_t second = AddContact({{pim::PIMPR_FIRST_NAME, 0, u"B"}});
  ASSERT_EQ(Open(second)->Delete(), S_OK);
  const int32_t third = AddContact({{pim::PIMPR_FIRST_NAME, 0, u"C"}});
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(third, 3);
  boost::intrusive_ptr<pim::Item> gone;
  EXPECT_EQ(application_->GetItemFromOid(second, &gone), E_INVALIDARG);
}

TEST_F(PimTest, NoIdentifierBeyond32BitsIsHandedOut) {
  AddContact({{pim::PIMPR_FIRST_NAME, 0, u"A"}});
  {
    // As if two thousand million contacts had come and gone.
    ce::sqlite::Connection db(device_.path() / "pim.db");
    // sqlite_sequence is where SQLite keeps the last AUTOINCREMENT value; 2147483646 makes the
    // next identifier INT32_MAX, 2147483647. The connection closes at the end of the block, before
    // the next save.
    ASSERT_EQ(db.Execute("UPDATE sqlite_sequence SET seq = 2147483646 WHERE name = 'items'"), SQLITE_OK);
  }
  EXPECT_EQ(AddContact({{pim::PIMPR_FIRST_NAME, 0, u"Last"}}), INT32_MAX);
  boost::intrusive_ptr<pim::Item> item;
  ASSERT_EQ(application_->CreateItem(pim::olContactItem, &item), S_OK);
  // Past INT32_MAX the save fails with E_FAIL, the item keeps identifier 0, and the table still
  // holds only the first contact and "Last".
  EXPECT_EQ(item->Save(), E_FAIL);
  EXPECT_EQ(item->GetOid(), 0);
  ce::sqlite::Connection db(device_.path() / "pim.db");
  ce::sqlite::Statement count = db.Prepare("SELECT COUNT(*) FROM items");
  ASSERT_EQ(count.Step(), SQLITE_ROW);
  EXPECT_EQ(count.ColumnInt(0), 2) << "the refused item left nothing behind";
}

// On read-only media what is stored is read, a name already given
// included, from a pim.db its last writer closed; every write fails as
// write protection and changes nothing.
TEST(PimReadOnlyMediaTest, TheStoreReadsAndEachWriteSaysTheMediaIsProtected) {
  velora::testing::TempDeviceRoot device;
  int32_t oid = 0;
  pim::CEPROPID given = 0;
  {
    pim::PimStore writer(device.path());
    ASSERT_EQ(writer.SaveItem(&oid, pim::olFolderContacts, {{pim::PIMPR_FIRST_NAME, {u"Ann", {}, false}}}), S_OK);
    ASSERT_EQ(writer.IdFromName(u"ZeqFavorite", pim::CEVT_BOOL | pim::PIM_CREATE, &given), S_OK);
  }
  // A read-only bind mount of the same root; without root access the test is skipped.
  const velora::testing::ReadOnlyView view(device.path());
  if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
  pim::PimStore store(view.path());
  ASSERT_TRUE(store.ok()) << store.openError();
  const pim::CEPROPID ids[] = {pim::PIMPR_FIRST_NAME};
  std::vector<pim::CEPROPVAL> values;
  ASSERT_EQ(store.ReadProps(oid, ids, &values), S_OK);
  EXPECT_EQ(std::get<std::u16string>(values.at(0).value), u"Ann");
  pim::CEPROPID found = 0;
  EXPECT_EQ(store.IdFromName(u"ZeqFavorite", pim::CEVT_BOOL, &found), S_OK);
  EXPECT_EQ(found, given);
  const HRESULT protectedMedia = HRESULT_FROM_WIN32(ERROR_WRITE_PROTECT);
  // Looking up a name that already exists works, but creating a new one fails with the
  // write-protect HRESULT, as do saving, creating and deleting an item.
  EXPECT_EQ(store.IdFromName(u"ZeqNew", pim::CEVT_BOOL | pim::PIM_CREATE, &found), protectedMedia);
  int32_t saved = oid;
  EXPECT_EQ(store.SaveItem(&saved, pim::olFolderContacts, {{pim::PIMPR_FIRST_NAME, {u"Bo", {}, false}}}), protectedMedia);
  int32_t made = 0;
  EXPECT_EQ(store.SaveItem(&made, pim::olFolderContacts, {}), protectedMedia);
  EXPECT_EQ(store.DeleteItem(oid), protectedMedia);
  // Reopened on the writable path: the first name is still "Ann", and oid + 1 does not exist, so
  // the refused create left no item.
  pim::PimStore after(device.path());
  ASSERT_EQ(after.ReadProps(oid, ids, &values), S_OK);
  EXPECT_EQ(std::get<std::u16string>(values.at(0).value), u"Ann") << "a refused write changed nothing";
  EXPECT_EQ(after.Exists(oid + 1), E_INVALIDARG);
}

TEST_F(PimTest, NothingIsStoredBeforeSave) {
  boost::intrusive_ptr<pim::Item> item;
  ASSERT_EQ(application_->CreateItem(pim::olContactItem, &item), S_OK);
  // Values set before Save stay in the item alone: it can read them back while its identifier is 0
  // and the store has no contact 1.
  ASSERT_EQ(item->SetProps(std::vector<pim::CEPROPVAL>{{pim::PIMPR_LAST_NAME, 0, u"Lee"}}), S_OK);
  EXPECT_EQ(item->GetOid(), 0);
  EXPECT_EQ(Text(*item, pim::PIMPR_LAST_NAME), u"Lee");
  EXPECT_EQ(pim::PimStore(device_.path()).Exists(1), E_INVALIDARG);
  ASSERT_EQ(item->Save(), S_OK);
  EXPECT_EQ(Text(*Open(item->GetOid()), pim::PIMPR_LAST_NAME), u"Lee");
}

TEST_F(PimTest, ComputedAndIdentifierPropertiesAreReadOnlyAndRefuseTheWholeBatch) {
  const int32_t oid = AddContact({{pim::PIMPR_FIRST_NAME, 0, u"Ann"}});
  auto item = Open(oid);
  for (const pim::CEPROPID id : {pim::PIMPR_DISPLAY_NAME, pim::PIMPR_SMS, pim::PIMPR_MMS}) {
    // Each batch pairs a valid last name with a computed property and is refused as a whole, so
    // "Lee" is never kept; the Save at the end confirms no last name was stored.
    EXPECT_EQ(item->SetProps(std::vector<pim::CEPROPVAL>{{pim::PIMPR_LAST_NAME, 0, u"Lee"}, {id, 0, u"x"}}),
              E_INVALIDARG);
  }
  EXPECT_EQ(item->SetProps(std::vector<pim::CEPROPVAL>{{pim::PIMPR_OID, 0, int32_t{9}}}), E_INVALIDARG);
  // A value of another type than its identifier's.
  EXPECT_EQ(item->SetProps(std::vector<pim::CEPROPVAL>{{pim::PIMPR_LAST_NAME, 0, true}}), E_INVALIDARG);
  ASSERT_EQ(item->Save(), S_OK);
  EXPECT_EQ(Text(*Open(oid), pim::PIMPR_LAST_NAME), std::nullopt);
}

TEST_F(PimTest, AnItemWhoseContactAnotherProgramDeletedReadsAndSavesNothing) {
  const int32_t oid = AddContact({{pim::PIMPR_FIRST_NAME, 0, u"Ann"}});
  // Two separate item objects for one contact; the second deletes it, leaving the first to meet a
  // missing contact.
  auto mine = Open(oid);
  ASSERT_EQ(Open(oid)->Delete(), S_OK);
  std::vector<pim::CEPROPVAL> values;
  const pim::CEPROPID ids[] = {pim::PIMPR_FIRST_NAME};
  EXPECT_EQ(mine->GetProps(ids, &values), E_INVALIDARG);
  // Setting values only changes the item in memory, so it succeeds; reading, saving and deleting
  // go to the store and are refused.
  ASSERT_EQ(mine->SetProps(std::vector<pim::CEPROPVAL>{{pim::PIMPR_FIRST_NAME, 0, u"Bo"}}), S_OK);
  EXPECT_EQ(mine->Save(), E_INVALIDARG);
  EXPECT_EQ(mine->Delete(), E_INVALIDARG);
}

TEST_F(PimTest, RemovingAPropertyLeavesItNotFound) {
  const int32_t oid = AddContact({{pim::PIMPR_FIRST_NAME, 0, u"Ann"}, {pim::PIMPR_LAST_NAME, 0, u"Lee"}});
  auto item = Open(oid);
  // The CEDB_PROPDELETE flag with no value removes the first name, and the last name stays.
  ASSERT_EQ(item->SetProps(std::vector<pim::CEPROPVAL>{{pim::PIMPR_FIRST_NAME, pim::CEDB_PROPDELETE, {}}}), S_OK);
  ASSERT_EQ(item->Save(), S_OK);
  EXPECT_EQ(Text(*Open(oid), pim::PIMPR_FIRST_NAME), std::nullopt);
  EXPECT_EQ(Text(*Open(oid), pim::PIMPR_LAST_NAME), u"Lee");
}

struct ComputedCase {
  std::vector<pim::CEPROPVAL> stored;
  std::optional<std::u16string> displayName;
  std::optional<std::u16string> sms;
};

class ComputedPropertyTest : public PimTest, public ::testing::WithParamInterface<ComputedCase> {};

TEST_P(ComputedPropertyTest, DisplayNameAndMessagingAddressesComeFromTheStoredNames) {
  auto item = Open(AddContact(GetParam().stored));
  EXPECT_EQ(Text(*item, pim::PIMPR_DISPLAY_NAME), GetParam().displayName);
  EXPECT_EQ(Text(*item, pim::PIMPR_SMS), GetParam().sms);
  EXPECT_EQ(Text(*item, pim::PIMPR_MMS), GetParam().sms);
}

// Display name rules traced by the cases: FileAs comes first; otherwise first and last name joined
// by a space; a last name wins over a company; an empty FileAs falls through to the company; with
// no name there is none. SMS and MMS both come from the mobile number, and there are none without
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComputedPropertyTest,
    ::testing::Values(
        ComputedCase{{{pim::PIMPR_FILEAS, 0, u"Doc"}, {pim::PIMPR_FIRST_NAME, 0, u"Ann"}}, u"Doc", std::nullopt},
        ComputedCase{{{pim::PIMPR_FIRST_NAME, 0, u"Ann"}, {pim::PIMPR_LAST_NAME, 0, u"Lee"}}, u"Ann Lee", std::nullopt},
        ComputedCase{{{pim::PIMPR_LAST_NAME, 0, u"Lee"}, {pim::PIMPR_COMPANY_NAME, 0, u"Acme"}}, u"Lee", std::nullopt},
        ComputedCase{{{pim::PIMPR_FILEAS, 0, u""}, {pim::PIMPR_COMPANY_NAME, 0, u"Acme"}}, u"Acme", std::nullopt},
        ComputedCase{{{pim::PIMPR_MOBILE_TELEPHONE_NUMBER, 0, u"+44"}}, std::nullopt, u"+44"}));

}  // namespace
