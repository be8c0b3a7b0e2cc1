// The store's writes and look-ups on the real stand-in.
#include <string>

#include "foundation/base/exception.h"
#include "platform/ce/text.h"

#include "services/contacts/contact_property_table.h"
#include "tests/services/contacts/contacts_fixture.h"

namespace {

using velora::testing::ContactsTest;
using velora::testing::LogLine;
using namespace Velora::services::contacts;
using Result = Velora::database::DatabaseOperationResult;

// failing and failure inject one store fault before Insert; stored says whether item 1 exists
// afterwards and the contact holds identifier 1.
struct InsertCase {
  const char* name;
  bool modified;
  pim::Operation failing;
  HRESULT failure;  // S_OK: nothing fails
  Result::Value expected;
  bool stored;
};

class InsertTest : public ContactsTest, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(InsertTest, StoresTheModifiedPropertiesAsANewContact) {
  boost::intrusive_ptr<PoomContact> contact(new PoomContact(nullptr));
  // Without a modified value, Insert reports Success yet stores nothing.
  if (GetParam().modified) contact->SetFirstName(u"Ann");
  if (GetParam().failure != S_OK) pim::InjectFailure(GetParam().failing, GetParam().failure);
  EXPECT_EQ(store_->Insert(contact.get()), GetParam().expected);
  const auto found = store_->GetContactByOid(1);
  EXPECT_EQ(found != nullptr, GetParam().stored);
  EXPECT_EQ(contact->GetIDForLua(), Velora::string(GetParam().stored ? u"1" : u"-1"));
}

// A failing SetProps maps to BadField and an out-of-memory Save to Unknown; in both, no item
// remains and the contact keeps identifier -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsertTest,
    ::testing::Values(InsertCase{"stored", true, pim::Operation::Save, S_OK, Result::Success, true},
                      InsertCase{"nothingModified", false, pim::Operation::Save, S_OK, Result::Success, false},
                      InsertCase{"setPropsFails", true, pim::Operation::SetProps, E_FAIL, Result::BadField, false},
                      InsertCase{
                          "saveRunsOutOfMemory", true, pim::Operation::Save, E_OUTOFMEMORY, Result::Unknown, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed CreateItem is thrown as Velora::Exception instead of being returned as a result.
TEST_F(ContactsTest, InsertThrowsWhenTheStoreMakesNoItem) {
  boost::intrusive_ptr<PoomContact> contact(new PoomContact(nullptr));
  pim::InjectFailure(pim::Operation::CreateItem, E_OUTOFMEMORY);
  EXPECT_THROW(store_->Insert(contact.get()), Velora::Exception);
}

struct DeleteCase {
  const char* name;
  bool stored;
  HRESULT failure;
  Result::Value expected;
  bool gone;
};

class DeleteTest : public ContactsTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteTest, DetachesTheContactWhateverTheStoreAnswers) {
  boost::intrusive_ptr<PoomContact> contact =
      GetParam().stored ? Stored({Text(LastName, u"Lee")}) : new PoomContact(nullptr);
  if (GetParam().failure != S_OK) pim::InjectFailure(pim::Operation::Delete, GetParam().failure);
  EXPECT_EQ(store_->Delete(contact.get()), GetParam().expected);
  // After every Delete, even a failed one, the contact has no item and identifier -1.
  EXPECT_EQ(contact->GetItem(), nullptr);
  EXPECT_EQ(contact->GetIDForLua(), Velora::string(u"-1"));
  EXPECT_EQ(store_->GetContactByOid(1) == nullptr, GetParam().gone);
}

// A contact with no item answers DoesNotExist. E_INVALIDARG from the store also maps to
// DoesNotExist and E_FAIL to Unknown; in both of these the item stays stored, though the object is
// detached.
INSTANTIATE_TEST_SUITE_P(Cases, DeleteTest,
                         ::testing::Values(DeleteCase{"deleted", true, S_OK, Result::Success, true},
                                           DeleteCase{"noItem", false, S_OK, Result::DoesNotExist, true},
                                           DeleteCase{
                                               "itemAlreadyGone", true, E_INVALIDARG, Result::DoesNotExist, false},
                                           DeleteCase{"deleteFails", true, E_FAIL, Result::Unknown, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactsTest, UpdateWritesTheContactsModifiedProperties) {
  const auto contact = Fresh(*Stored({Text(LastName, u"Lee")}));
  ContactProperty first = Text(FirstName, u"Ann");
  ContactPropertyCollection batch;
  batch.AddProperty(&first);
  // Save fails inside SetProps, so Ann is left modified for Update to store.
  pim::InjectFailure(pim::Operation::Save, E_FAIL);
  EXPECT_EQ(contact->SetProps(&batch), SetPropertyResult::WriteFailed);
  EXPECT_EQ(store_->Update(contact.get()), Result::Success);
  EXPECT_EQ(Fresh(*contact)->GetFirstName(), zentrix::optional<Velora::string>(u"Ann"));
  // One SetProps fault makes SetFirstName's own commit fail; Bo stays modified, and Update writes
  // it.
  pim::InjectFailure(pim::Operation::SetProps, E_FAIL);
  contact->SetFirstName(u"Bo");
  EXPECT_EQ(store_->Update(contact.get()), Result::Success) << "the failed value stays modified";
  EXPECT_EQ(Fresh(*contact)->GetFirstName(), zentrix::optional<Velora::string>(u"Bo"));
  // Two faults fail both SetFirstName's commit and Update's, so Update answers Unknown.
  pim::InjectFailure(pim::Operation::SetProps, E_FAIL, 2);
  contact->SetFirstName(u"Cy");
  EXPECT_EQ(store_->Update(contact.get()), Result::Unknown);
  size_t failures = 0;
  // Three SetProps faults were injected in all, each logged at level 3 with E_FAIL's code; the
  // failed Save writes no such line.
  for (const LogLine& line : log_.Lines()) {
    if (line.text == u"Setting props failed with hr = 0x80004005\n" && line.level == 3) ++failures;
  }
  EXPECT_EQ(failures, 3u);
}

struct IdCase {
  const char* name;
  const char16_t* text;
  bool finds;
};

class ContactByIdTest : public ContactsTest, public ::testing::WithParamInterface<IdCase> {};

TEST_P(ContactByIdTest, FindsOnlyANumberOf32BitsNamingAStoredContact) {
  Stored({Text(LastName, u"Lee")});
  const auto found = store_->GetContactByID(GetParam().text);
  ASSERT_EQ(found != nullptr, GetParam().finds);
  if (found) {
    EXPECT_EQ(found->GetLastName(), zentrix::optional<Velora::string>(u"Lee"));
  }
}

// A leading blank is accepted. 4294967297 is 2^32 + 1, which would wrap onto 1 if cut to 32 bits,
// and 2147483648 is one past the largest int32; both are refused. So are -1, text that is no
// number, and 2, which names no item.
INSTANTIATE_TEST_SUITE_P(Cases, ContactByIdTest,
                         ::testing::Values(IdCase{"itsIdentifier", u"1", true}, IdCase{"leadingBlank", u" 1", true},
                                           IdCase{"noNumber", u"one", false}, IdCase{"detached", u"-1", false},
                                           IdCase{"wrapsOntoIt", u"4294967297", false},
                                           IdCase{"pastInt32", u"2147483648", false}, IdCase{"noContact", u"2", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactsTest, AnOldIdentifierNeverFindsANewerContact) {
  const auto first = Stored({Text(LastName, u"Lee")});
  const Velora::string oldId = first->GetIDForLua();
  ASSERT_EQ(store_->Delete(first.get()), Result::Success);
  const auto second = Stored({Text(LastName, u"Kim")});
  // Identifiers are not reused: the second contact gets 2, and 1 finds nothing after its delete.
  EXPECT_EQ(store_->GetContactByID(oldId), nullptr);
  EXPECT_EQ(second->GetIDForLua(), Velora::string(u"2"));
}

TEST_F(ContactsTest, OpeningRegistersTheProgramsNamedProperties) {
  // Opening the store registered ZeqFavorite as a boolean and DefaultContactMethodID as an
  // unsigned 32-bit value. Each is logged once at level 0 with its id in decimal, as ZeqFavorite
  // and then ZeqFavoriteNumber.
  const pim::CEPROPID favorite = ContactPropertyTable()[ZeqFavorite].poomId;
  const pim::CEPROPID method = ContactPropertyTable()[DefaultContactMethodID].poomId;
  EXPECT_EQ(pim::TypeOf(favorite), pim::CEVT_BOOL);
  EXPECT_EQ(pim::TypeOf(method), pim::CEVT_UI4);
  std::vector<LogLine> created;
  for (const LogLine& line : log_.Lines()) {
    if (line.text.starts_with(u"Created an ID for ")) created.push_back(line);
  }
  const auto decimal = [](pim::CEPROPID id) { return ce::Utf8ToUtf16(std::to_string(id)); };
  EXPECT_EQ(
      created,
      (std::vector<LogLine>{{0, u"Contacts", u"Created an ID for ZeqFavorite (" + decimal(favorite) + u")\n"},
                            {0, u"Contacts", u"Created an ID for ZeqFavoriteNumber (" + decimal(method) + u")\n"}}));
}

}  // namespace
