// What a contact does when asked, as the phone's journal shows it: calls
// with and without the caller-id prefix, mails and texts addressed by the
// file-as name, the card, the editor and saving a number; and nothing at all
// for a method without a value or one that is no contact method.
#include <optional>
#include <string>
#include <vector>

#include "foundation/io/registry_key.h"
#include "platform/ce/files/journal.h"
#include "tests/services/contacts/contacts_fixture.h"

namespace {

using velora::testing::ContactsTest;
using namespace Velora::services::contacts;

// The phone's journal lines, or an empty list when the read gives no value.
std::vector<std::string> Journal() { return ce::ReadJournalLines().value_or(std::vector<std::string>{}); }

struct ActionCase {
  const char* name;
  // A case with no value writes no SendCallID at all.
  std::optional<uint32_t> sendCallId;  // nullopt: the value is absent
  bool withFileAs;
  ContactPropertyID method;
  bool connected;
  std::vector<std::string> journal;
};

class ConnectViaTest : public ContactsTest, public ::testing::WithParamInterface<ActionCase> {};

// SendCallID is written under ControlPanel\Phone only when the case has a value, so its absence is
// tested too. The journal is counted before ConnectVia and only the lines after that count are
// compared. With SendCallID 1 the dialled number gains the *31# prefix, while 0 or no value leaves
// it bare. A file-as name replaces "Ann Lee" in the call label and turns mail and text addresses
// into the quoted-name form.
TEST_P(ConnectViaTest, JournalsWhatItStarted) {
  const ActionCase& c = GetParam();
  if (c.sendCallId) {
    RegistryKey key(HKEY_CURRENT_USER, u"ControlPanel\\Phone");
    ASSERT_TRUE(key.WriteDword(u"SendCallID", *c.sendCallId));
  }
  auto contact = Stored({Text(FirstName, u"Ann"),
                         Text(LastName, u"Lee"),
                         Text(MobileTelephoneNumber, u"5550101"),
                         Text(EmailAddress1, u"ann@example.com")});
  if (c.withFileAs) contact->SetFileAs(u"Lee, Ann");
  const auto before = Journal().size();
  EXPECT_EQ(Fresh(*contact)->ConnectVia(c.method), c.connected);
  const auto journal = Journal();
  EXPECT_EQ(std::vector<std::string>(journal.begin() + static_cast<long>(before), journal.end()), c.journal);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, ConnectViaTest,
    ::testing::Values(
        ActionCase{"CallWithoutSetting", std::nullopt, false, MobileTelephoneNumber, true, {"call 5550101 (Ann Lee)"}},
        ActionCase{"CallWithSettingOff", 0u, false, MobileTelephoneNumber, true, {"call 5550101 (Ann Lee)"}},
        ActionCase{"CallWithSettingOn", 1u, true, MobileTelephoneNumber, true, {"call *31#5550101 (Lee, Ann)"}},
        ActionCase{
            "DefaultMethodIsTheMobile", std::nullopt, false, DefaultContactMethodID, true, {"call 5550101 (Ann Lee)"}},
        ActionCase{
            "MailWithFileAs", std::nullopt, true, EmailAddress1, true, {"compose \"Lee, Ann\" <ann@example.com>"}},
        ActionCase{"MailWithoutFileAs", std::nullopt, false, EmailAddress1, true, {"compose ann@example.com"}},
        ActionCase{"TextWithFileAs", std::nullopt, true, SMS, true, {"compose [SMS] \"Lee, Ann\" <5550101>"}},
        ActionCase{"TextWithoutFileAs", std::nullopt, false, SMS, true, {"compose [SMS] 5550101"}},
        ActionCase{"MethodWithoutValue", std::nullopt, true, HomeTelephoneNumber, false, {}},
        ActionCase{"FileAsIsNoMethod", std::nullopt, true, FileAs, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// With no mobile number even the default method fails, and nothing is journalled.
TEST_F(ContactsTest, TheDefaultMethodOfAContactWithoutAnyIsTheMissingMobile) {
  auto contact = Stored({Text(FirstName, u"Ann")});
  const auto before = Journal().size();
  EXPECT_FALSE(Fresh(*contact)->ConnectVia(DefaultContactMethodID));
  EXPECT_EQ(Journal().size(), before);
}

// The card and editor lines carry the contact's id 1. The detached PoomContact built from nullptr
// adds no line for either call, so only three lines follow.
TEST_F(ContactsTest, CardEditorAndSavingANumberAreJournalled) {
  auto contact = Stored({Text(FirstName, u"Ann")});
  const auto before = Journal().size();
  contact->ShowDetails();
  contact->EditDetails();
  store_->SaveNumberToContact(u"+1 555 0101");
  PoomContact detached(nullptr);
  detached.ShowDetails();
  detached.EditDetails();
  const auto journal = Journal();
  EXPECT_EQ(std::vector<std::string>(journal.begin() + static_cast<long>(before), journal.end()),
            (std::vector<std::string>{"contact card 1", "contact editor 1", "save number +1 555 0101"}));
}

// Delete returns S_OK and sets the id given to Lua to "-1"; a second Delete gets E_INVALIDARG, and
// the store no longer finds id "1".
TEST_F(ContactsTest, DeletingAContactDetachesItAndAgainIsAnInvalidArgument) {
  auto contact = Stored({Text(FirstName, u"Ann")});
  EXPECT_EQ(contact->Delete(), S_OK);
  EXPECT_EQ(contact->GetIDForLua(), Velora::string(u"-1"));
  EXPECT_EQ(contact->Delete(), E_INVALIDARG);
  EXPECT_EQ(store_->GetContactByID(u"1"), nullptr);
}

}  // namespace
