/*
 * Checks the display, sync and MMS-forward actions. Each accepted call writes one journal line,
 * naming a message by the number in its entry identifier. A malformed identifier, a folder's
 * identifier or a null service name is refused, and nothing is written.
 */
#include "platform/mapi/mail_actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/files/journal.h"
#include "platform/mapi/entry_ids.h"
#include "tests/support/device_fixture.h"

namespace {

using MailActionsTest = velora::testing::DeviceTest;

// Builds a well-formed entry identifier whose target kind and message number vary; the journal
// should show that number, as in "display 42".
EntryId Id(mapi::EntryTarget::Kind kind, int64_t message) {
  return mapi::MakeEntryId({9, 9, 9, 9}, {kind, 3, mapi::Folder::Inbox, message});
}

TEST_F(MailActionsTest, EachActionNamesTheMessageByItsNumber) {
  EXPECT_EQ(MailDisplayMessage(Id(mapi::EntryTarget::Kind::Message, 42)), S_OK);
  EXPECT_EQ(MailSyncMessages(u"ActiveSync", 9), S_OK);
  EXPECT_EQ(MmsClientForwardMessage(Id(mapi::EntryTarget::Kind::Message, 7)), S_OK);
  EXPECT_EQ(ce::ReadJournalLines(), (std::vector<std::string>{"display 42", "sync ActiveSync", "mms forward 7"}));
}

TEST_F(MailActionsTest, AnIdentifierOfNoMessageIsRefusedAndNothingHappens) {
  const EntryId garbage = {1, 2, 3};
  EXPECT_EQ(MailDisplayMessage(garbage), E_INVALIDARG);
  EXPECT_EQ(MailDisplayMessage(Id(mapi::EntryTarget::Kind::Folder, 0)), E_INVALIDARG);
  EXPECT_EQ(MmsClientForwardMessage(garbage), E_INVALIDARG);
  EXPECT_EQ(MailSyncMessages(nullptr, 9), E_INVALIDARG);
  EXPECT_EQ(ce::ReadJournalLines(), std::vector<std::string>{});
}

}  // namespace
