/*
 * Checks that MailComposeMessage turns a compose record into exactly one journal line, and that it
 * refuses a null record. Each parameter case starts from a zeroed record with the size and compose
 * mode set. It fills in only the message class, account and recipient, then compares the whole
 * journal with the single expected line.
 */
#include "platform/mapi/compose.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/files/journal.h"
#include "tests/support/device_fixture.h"

namespace {

struct ComposeCase {
  const char* label;
  const char16_t* messageClass;
  const char16_t* account;
  const char16_t* to;
  const char* line;
};

class ComposeTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<ComposeCase> {};

TEST_P(ComposeTest, TheLineNamesTheKindTheAccountAndTheRecipients) {
  MAILCOMPOSEMESSAGEINFO info{};
  info.cbSize = kMailComposeMessageInfoSize;
  info.dwCompose = MCMI_COMPOSE;
  info.pszMessageClass = GetParam().messageClass;
  info.pszAccount = GetParam().account;
  info.pszTo = GetParam().to;
  EXPECT_EQ(MailComposeMessage(&info), S_OK);
  EXPECT_EQ(ce::ReadJournalLines(), std::vector<std::string>{GetParam().line});
}

// A null or empty account adds nothing, and IPM.Note gives the same line as no class at all, so
// the first two cases write the same line. The SMS class adds "sms". With an empty recipient, the
// MMS case names its class and its bracketed account instead.
INSTANTIATE_TEST_SUITE_P(
    Messages, ComposeTest,
    ::testing::Values(ComposeCase{"Mail", nullptr, nullptr, u"a@b.org", "compose a@b.org"},
                      ComposeCase{"PlainMailClass", u"IPM.Note", u"", u"a@b.org", "compose a@b.org"},
                      ComposeCase{"TextMessage", u"IPM.SMSText", nullptr, u"+4930123", "compose sms +4930123"},
                      ComposeCase{"Multimedia", u"IPM.MMS", u"MMS", u"", "compose IPM.MMS [MMS]"},
                      ComposeCase{"MailOnAnAccount", nullptr, u"Work", u"a@b.org", "compose [Work] a@b.org"}),
    [](const ::testing::TestParamInfo<ComposeCase>& info) { return std::string(info.param.label); });

TEST(ComposeRecordTest, NoRecordIsRefused) { EXPECT_EQ(MailComposeMessage(nullptr), E_INVALIDARG); }

}  // namespace
