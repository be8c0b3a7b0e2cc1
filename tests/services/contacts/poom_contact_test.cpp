// A contact's batch reads and writes, its cache and its typed accessors, on
// the real store.
#include <cstdlib>
#include <string>

#include "platform/pim/pim_store.h"
#include "services/contacts/contact_property_table.h"
#include "tests/services/contacts/contacts_fixture.h"

namespace {

using velora::testing::ContactsTest;
using namespace Velora::services::contacts;

// An ids entry equal to this is added to the batch as a null pointer instead of a property.
constexpr int kNullEntry = -1;

// The batch is read readsBefore times to fill the contact's cache; only the GetProps exchanges of
// the final read are compared with exchanges.
struct ReadCase {
  const char* name;
  std::vector<int> ids;  // kNullEntry for a null entry
  int readsBefore;       // the same batch read this often first
  GetPropertyResult::Value expected;
  uint32_t exchanges;  // of the last read
};

class BatchReadTest : public ContactsTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(BatchReadTest, AsksTheStoreOnceForWhatIsNotCachedAndRefusesWhatIsNoProperty) {
  const auto contact = Stored({Text(LastName, u"Lee")});
  std::vector<ContactProperty> properties;
  // std::max turns kNullEntry into id 0, so properties stays index-aligned with ids; that element
  // is built but never added to the batch.
  for (const int id : GetParam().ids) properties.emplace_back(static_cast<ContactPropertyID>(std::max(id, 0)));
  ContactPropertyCollection batch;
  for (size_t i = 0; i < properties.size(); ++i) {
    batch.AddProperty(GetParam().ids[i] == kNullEntry ? nullptr : &properties[i]);
  }
  for (int i = 0; i < GetParam().readsBefore; ++i) contact->GetProps(&batch);
  // Counting restarts here, so neither the insert nor the warm-up reads are counted.
  pim::ResetExchanges();
  EXPECT_EQ(contact->GetProps(&batch), GetParam().expected);
  EXPECT_EQ(pim::ExchangeCount(pim::Operation::GetProps), GetParam().exchanges);
}

// An empty batch succeeds with no exchange. FirstName and LastName, neither cached, cost one
// exchange together. FirstName read once before costs none, although the contact has no first
// name, so an absent value is cached too. NumProperties, one past the table, or a null entry fails
// the whole batch before any exchange, even with LastName beside it.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchReadTest,
    ::testing::Values(ReadCase{"empty", {}, 0, GetPropertyResult::Success, 0},
                      ReadCase{"uncached", {FirstName, LastName}, 0, GetPropertyResult::Success, 1},
                      ReadCase{"cachedNotFound", {FirstName}, 1, GetPropertyResult::Success, 0},
                      ReadCase{"beyondTheTable", {LastName, NumProperties}, 0, GetPropertyResult::Failed, 0},
                      ReadCase{"nullEntry", {LastName, kNullEntry}, 0, GetPropertyResult::Failed, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactsTest, APropertyTheContactLacksReadsEmptyAndStaysCached) {
  // Fresh drops the cache held by Stored's object. Exactly one GetProps exchange is counted from
  // SetUp on, so GetFirstName answers unset from the cache.
  const auto contact = Fresh(*Stored({Text(LastName, u"Lee")}));
  ContactProperty first(FirstName);
  contact->GetProperty(&first);
  EXPECT_FALSE(first.HasValue());
  EXPECT_FALSE(contact->GetFirstName().set);
  EXPECT_EQ(pim::ExchangeCount(pim::Operation::GetProps), 1u);
}

TEST_F(ContactsTest, AListRowsValuesComeFromTheFirstReadsExchange) {
  // Only GetFileAs reaches the store. Its single exchange brings the mobile number, the missing
  // first name and the favourite flag along, and GetSMS gives back the mobile number's value.
  const auto contact = Fresh(*Stored({Text(FileAs, u"Lee, Ann"), Text(MobileTelephoneNumber, u"555")}));
  EXPECT_EQ(contact->GetFileAs().value, Velora::string(u"Lee, Ann"));
  EXPECT_EQ(contact->GetMobileTelephoneNumber().value, Velora::string(u"555"));
  EXPECT_EQ(contact->GetSMS().value, Velora::string(u"555"));
  EXPECT_FALSE(contact->GetFirstName().set);
  EXPECT_FALSE(contact->IsZeqFavoriteScript());
  EXPECT_EQ(pim::ExchangeCount(pim::Operation::GetProps), 1u);
}

enum class Entry { FirstNameAnn, Null, EmptyValue, SpecialDate, BeyondTheTable };

// firstNameWrittenByNextCommit says whether Ann outlives the failed batch as a modified value that
// the later SetJobTitle commit stores.
struct WriteCase {
  const char* name;
  std::vector<Entry> entries;
  SetPropertyResult::Value expected;
  bool firstNameWrittenByNextCommit;
};

class BatchWriteTest : public ContactsTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(BatchWriteTest, AFailedBatchLeavesTheContactWritable) {
  const auto contact = Fresh(*Stored({Text(LastName, u"Lee")}));
  std::vector<ContactProperty> properties;
  ContactPropertyCollection batch;
  // reserve keeps every &properties.back() handed to the batch valid; a reallocating push_back
  // would leave the earlier pointers dangling.
  properties.reserve(GetParam().entries.size());
  for (const Entry entry : GetParam().entries) {
    switch (entry) {
      case Entry::FirstNameAnn: properties.push_back(Text(FirstName, u"Ann")); break;
      // A default-built property that never reaches the batch; it only keeps properties aligned
      // with the entries.
      case Entry::Null: properties.emplace_back(); break;
      case Entry::EmptyValue:
        properties.emplace_back(MiddleName);
        // Marked modified while holding no value, which the write refuses.
        properties.back().SetModified(true);
        break;
      case Entry::SpecialDate:
        properties.emplace_back(Birthday);
        // A special date with no day in it, which the write refuses as well.
        properties.back().SetDate(boost::gregorian::date(boost::gregorian::not_a_date_time));
        break;
      case Entry::BeyondTheTable: properties.emplace_back(NumProperties); break;
    }
    batch.AddProperty(entry == Entry::Null ? nullptr : &properties.back());
  }
  pim::ResetExchanges();
  EXPECT_EQ(contact->SetProps(&batch), GetParam().expected);
  // Whatever the result, a failed batch must not reach Save.
  EXPECT_EQ(pim::ExchangeCount(pim::Operation::Save), 0u) << "nothing may be stored";
  // The next write goes through, with whatever the failed batch left modified.
  contact->SetJobTitle(u"Pilot");
  const auto stored = Fresh(*contact);
  EXPECT_EQ(stored->GetJobTitle(), zentrix::optional<Velora::string>(u"Pilot"));
  EXPECT_EQ(stored->GetFirstName().set, GetParam().firstNameWrittenByNextCommit);
  EXPECT_FALSE(stored->GetBirthday().set);
}

// Ann is left modified when it comes before a null or empty entry, but not when NumProperties
// follows it. So an id beyond the table fails the batch before Ann is cached, while a null or
// empty entry fails it only after.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchWriteTest,
    ::testing::Values(
        WriteCase{"valueThenNull", {Entry::FirstNameAnn, Entry::Null}, SetPropertyResult::NullProperty, true},
        WriteCase{"emptyValue", {Entry::EmptyValue}, SetPropertyResult::WriteFailed, false},
        WriteCase{"valueAndEmptyValue", {Entry::FirstNameAnn, Entry::EmptyValue}, SetPropertyResult::WriteFailed, true},
        WriteCase{"specialDate", {Entry::SpecialDate}, SetPropertyResult::WriteFailed, false},
        WriteCase{
            "beyondTheTable", {Entry::FirstNameAnn, Entry::BeyondTheTable}, SetPropertyResult::WriteFailed, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ClearEmptyProperties drops the two entries without a value and keeps first at index 0; the batch
// left over then writes as usual.
TEST_F(ContactsTest, ABatchClearedOfItsEmptyEntriesIsWritten) {
  const auto contact = Fresh(*Stored({Text(LastName, u"Lee")}));
  ContactProperty empty(MiddleName), first = Text(FirstName, u"Ann"), alsoEmpty(NickName);
  ContactPropertyCollection batch;
  for (ContactProperty* property : {&empty, &first, &alsoEmpty}) batch.AddProperty(property);
  batch.ClearEmptyProperties();
  ASSERT_EQ(batch.GetCount(), 1u);
  EXPECT_EQ(batch.GetItem(0), &first);
  EXPECT_EQ(contact->SetProps(&batch), SetPropertyResult::Success);
  EXPECT_EQ(Fresh(*contact)->GetFirstName(), zentrix::optional<Velora::string>(u"Ann"));
}

TEST_F(ContactsTest, PictureBytesAreReadFromTheStoreEveryTime) {
  boost::shared_array<unsigned char> bytes(new unsigned char[3]{1, 2, 3});
  ContactProperty picture(Picture);
  picture.SetByteArray(ByteArray{bytes, 3});
  // Stored caches both values on its own object; Fresh makes a new one, so the reads below must
  // reach the store.
  const auto contact = Fresh(*Stored({picture, Text(FirstName, u"Ann")}));
  pim::ResetExchanges();
  for (int read = 0; read < 2; ++read) {
    ContactProperty again(Picture);
    ContactProperty name(FirstName);
    ContactPropertyCollection batch;
    batch.AddProperty(&again);
    batch.AddProperty(&name);
    ASSERT_EQ(contact->GetProps(&batch), GetPropertyResult::Success);
    ASSERT_TRUE(again.IsByteArray());
    EXPECT_EQ(std::vector<unsigned char>(again.GetByteArray().bytes.get(), again.GetByteArray().bytes.get() + 3),
              (std::vector<unsigned char>{1, 2, 3}));
  }
  // The picture property is opened again on each pass of the loop, two in all.
  EXPECT_EQ(pim::ExchangeCount(pim::Operation::OpenProperty), 2u);
  // The name was cached by the first read; the picture was not.
  EXPECT_EQ(pim::ExchangeCount(pim::Operation::GetProps), 2u);
}

TEST_F(ContactsTest, ThePictureIsReadAfterAReadThatTookEveryOtherValueAlong) {
  boost::shared_array<unsigned char> bytes(new unsigned char[2]{7, 8});
  ContactProperty picture(Picture);
  picture.SetByteArray(ByteArray{bytes, 2});
  const auto contact = Fresh(*Stored({picture, Text(FirstName, u"Ann")}));
  // This read brings the other values along, but the picture's two bytes must still come from a
  // read of their own.
  ASSERT_EQ(contact->GetFirstName().value, Velora::string(u"Ann"));
  ContactProperty again(Picture);
  contact->GetProperty(&again);
  ASSERT_TRUE(again.IsByteArray());
  EXPECT_EQ(again.GetByteArray().length, 2u);
}

// stored68 is written as DefaultContactMethodID's unsigned value; 0 writes nothing and leaves the
// choice to the scan over withValue.
struct DefaultMethodCase {
  const char* name;
  std::vector<ContactPropertyID> withValue;
  pim::CEPROPID stored68;  // 0: none
  ContactPropertyID expected;
};

class DefaultMethodTest : public ContactsTest, public ::testing::WithParamInterface<DefaultMethodCase> {};

TEST_P(DefaultMethodTest, NamedMethodElseFirstCandidateWithAValueElseMobile) {
  const auto contact = Fresh(*Stored({Text(LastName, u"Lee")}));
  std::vector<ContactProperty> properties;
  // Each candidate gets a text, so it counts as having a value.
  for (const ContactPropertyID id : GetParam().withValue) properties.push_back(Text(id, u"x"));
  if (GetParam().stored68 != 0) {
    properties.emplace_back(DefaultContactMethodID);
    properties.back().SetUnsignedLong(GetParam().stored68);
  }
  ContactPropertyCollection batch;
  for (auto& property : properties) batch.AddProperty(&property);
  ASSERT_EQ(contact->SetProps(&batch), SetPropertyResult::Success);
  EXPECT_EQ(Fresh(*contact)->GetDefaultContactMethodID(), GetParam().expected);
}

// scanOrder expects HomeTelephoneNumber2 over EmailAddress1 and PagerNumber, so the scan reaches
// it first. namesEmail1 expects EmailAddress1 although MobileTelephoneNumber has a value too, so a
// stored method wins. With no candidate the answer is MobileTelephoneNumber.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultMethodTest,
    ::testing::Values(
        DefaultMethodCase{"onlyEmail2", {EmailAddress2}, 0, EmailAddress2},
        DefaultMethodCase{"none", {}, 0, MobileTelephoneNumber},
        DefaultMethodCase{"scanOrder", {EmailAddress1, PagerNumber, HomeTelephoneNumber2}, 0, HomeTelephoneNumber2},
        DefaultMethodCase{"namesFileAs", {HomeTelephoneNumber}, 0x0080001F, HomeTelephoneNumber},
        DefaultMethodCase{"namesEmail1", {MobileTelephoneNumber, EmailAddress1}, 0x0090001F, EmailAddress1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactsTest, DefaultMethodIsSetOnlyToAContactMethod) {
  const auto contact = Fresh(*Stored({Text(HomeTelephoneNumber, u"1"), Text(EmailAddress3, u"a@b")}));
  pim::ResetExchanges();
  // FileAs is no contact method: nothing is written, and the scan's HomeTelephoneNumber still
  // comes back.
  contact->SetDefaultContactMethod(FileAs);
  EXPECT_EQ(pim::ExchangeCount(pim::Operation::SetProps), 0u);
  EXPECT_EQ(Fresh(*contact)->GetDefaultContactMethodID(), HomeTelephoneNumber);
  contact->SetDefaultContactMethod(EmailAddress3);
  EXPECT_EQ(Fresh(*contact)->GetDefaultContactMethodID(), EmailAddress3);
}

TEST_F(ContactsTest, FavouriteFlagIsFalseUntilSet) {
  const auto contact = Fresh(*Stored({Text(LastName, u"Lee")}));
  EXPECT_FALSE(contact->IsZeqFavoriteScript());
  contact->SetZeqFavorite(true);
  // Read through a fresh object, so the flag was stored and not only cached.
  EXPECT_TRUE(Fresh(*contact)->IsZeqFavoriteScript());
}

TEST_F(ContactsTest, AContactWithoutAnItemHasIdentifierMinusOne) {
  const auto contact = Stored({Text(LastName, u"Lee")});
  // The first item in a fresh store gets identifier 1. Detach drops the item and the identifier
  // with it, and a contact built with no item starts at -1.
  EXPECT_EQ(contact->GetIDForLua(), Velora::string(u"1"));
  contact->Detach();
  EXPECT_EQ(contact->GetIDForLua(), Velora::string(u"-1"));
  EXPECT_EQ(Velora::services::contacts::PoomContact(nullptr).GetIDForLua(), Velora::string(u"-1"));
}

TEST_F(ContactsTest, AContactAnotherProgramDeletedReadsNothingAndFailsWrites) {
  const auto contact = Fresh(*Stored({Text(LastName, u"Lee")}));
  // A second PimStore on the same device path deletes item 1 behind the contact's back. The
  // contact keeps its item, so its identifier stays 1 while reads find nothing and writes fail.
  ASSERT_EQ(pim::PimStore(device_.path()).DeleteItem(1), S_OK);
  EXPECT_FALSE(contact->GetLastName().set);
  ContactProperty first = Text(FirstName, u"Ann");
  ContactPropertyCollection batch;
  batch.AddProperty(&first);
  EXPECT_EQ(contact->SetProps(&batch), SetPropertyResult::WriteFailed);
  EXPECT_EQ(contact->GetIDForLua(), Velora::string(u"1"));
}

TEST_F(ContactsTest, AskingForTheWrongKindOfValueThrows) {
  ContactProperty property(Birthday);
  // The value is a variant: asking for a date when it holds none, or holds a string, throws
  // boost::bad_get. SetString also marks the property modified.
  EXPECT_THROW(property.GetDate(), boost::bad_get);
  property.SetString(u"x");
  EXPECT_TRUE(property.IsModified());
  EXPECT_THROW(property.GetDate(), boost::bad_get);
}

}  // namespace
