/*
 * Tests the list of message stores in two ways: through the mapi:: helpers that add, remove and
 * read stores, and through a MAPI session that is read one row at a time. MAPIInitialize has to
 * come before MAPILogonEx, and the session that logon gives then hands out the stores table. The
 * last test starts from an older messages.db table that has no transport column.
 */
#include "platform/mapi/message_stores.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/mapi/mapi.h"
#include "platform/mapi/messages_db.h"
#include "tests/support/device_fixture.h"

namespace {

using mapi::StoreChange;
using MessageStoresTest = velora::testing::DeviceTest;

// Calls value() without checking the read, so every test that uses Names assumes the read
// succeeds.
std::vector<std::u16string> Names() {
  std::vector<std::u16string> names;
  const auto rows = mapi::ReadMessageStores();
  for (const auto& row : rows.value()) names.push_back(row.displayName);
  return names;
}

TEST_F(MessageStoresTest, NamesAreUniqueAsWrittenAndKeepTheirOrder) {
  EXPECT_EQ(mapi::AddMessageStore(u"Work"), StoreChange::kDone);
  EXPECT_EQ(mapi::AddMessageStore(u"SMS"), StoreChange::kDone);
  // Names compare case-sensitively, so "sms" becomes a new store beside "SMS", while a second
  // "Work" is refused with kAlreadyThere.
  EXPECT_EQ(mapi::AddMessageStore(u"sms"), StoreChange::kDone);
  EXPECT_EQ(mapi::AddMessageStore(u"Work"), StoreChange::kAlreadyThere);
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Work", u"SMS", u"sms"}));
  EXPECT_EQ(mapi::RemoveMessageStore(u"SMS"), StoreChange::kDone);
  // Removing a name twice answers kNotThere the second time, and the remaining stores keep their
  // order.
  EXPECT_EQ(mapi::RemoveMessageStore(u"SMS"), StoreChange::kNotThere);
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Work", u"sms"}));
}

TEST_F(MessageStoresTest, EachStoreHasItsOwnEntryIdentifier) {
  ASSERT_EQ(mapi::AddMessageStore(u"A"), StoreChange::kDone);
  ASSERT_EQ(mapi::AddMessageStore(u"B"), StoreChange::kDone);
  const auto rows = mapi::ReadMessageStores().value();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_FALSE(rows[0].entryId.empty());
  EXPECT_NE(rows[0].entryId, rows[1].entryId);
}

TEST_F(MessageStoresTest, TheTableIsReadOneRowAtATimeAfterALogon) {
  ASSERT_EQ(mapi::AddMessageStore(u"Work"), StoreChange::kDone);
  std::unique_ptr<MapiSession> session;
  // Logon before MAPIInitialize fails with MAPI_E_NOT_INITIALIZED.
  EXPECT_EQ(MAPILogonEx(session), MAPI_E_NOT_INITIALIZED);
  ASSERT_EQ(MAPIInitialize(), S_OK);
  ASSERT_EQ(MAPILogonEx(session), S_OK);
  std::unique_ptr<MapiStoresTable> table;
  ASSERT_EQ(session->GetMsgStoresTable(table), S_OK);
  mapi::MessageStoreRow row;
  EXPECT_EQ(table->QueryRow(row), S_OK);
  EXPECT_EQ(row.displayName, u"Work");
  // With one store, the second QueryRow is already past the end and answers S_FALSE.
  EXPECT_EQ(table->QueryRow(row), S_FALSE);
  session->Logoff();
  // The session object still exists after Logoff, but it no longer gives out a table.
  EXPECT_EQ(session->GetMsgStoresTable(table), MAPI_E_LOGON_FAILED);
  MAPIUninitialize();
}

TEST_F(MessageStoresTest, AnInjectedLogonFailureHoldsUntilCleared) {
  ASSERT_EQ(MAPIInitialize(), S_OK);
  std::unique_ptr<MapiSession> session;
  // The injected HRESULT holds for later logons, which leave the session null, until S_OK resets
  // it.
  mapi::SetLogonFailure(MAPI_E_LOGON_FAILED);
  EXPECT_EQ(MAPILogonEx(session), MAPI_E_LOGON_FAILED);
  EXPECT_EQ(session, nullptr);
  mapi::SetLogonFailure(S_OK);
  EXPECT_EQ(MAPILogonEx(session), S_OK);
  MAPIUninitialize();
}

TEST_F(MessageStoresTest, TheTableGivesEachStoresAddressAndTransport) {
  ASSERT_EQ(mapi::AddMessageStore(u"SMS"), StoreChange::kDone);
  // With no transport given, a store without an address reads back "SMS" and one with an address
  // reads back "ActiveSync".
  ASSERT_EQ(mapi::AddMessageStore(u"Work", u"me@work.example"), StoreChange::kDone);
  const auto rows = mapi::ReadMessageStores().value();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].address, u"");
  EXPECT_EQ(rows[0].transport, u"SMS");
  EXPECT_EQ(rows[1].address, u"me@work.example");
  EXPECT_EQ(rows[1].transport, u"ActiveSync");
}

TEST_F(MessageStoresTest, AStoreKeepsTheTransportItWasAddedWith) {
  ASSERT_EQ(mapi::AddMessageStore(u"Home", u"me@home.example", u"IMAP4"), StoreChange::kDone);
  ASSERT_EQ(mapi::AddMessageStore(u"SMS", u"", u""), StoreChange::kDone);
  const auto rows = mapi::ReadMessageStores().value();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].transport, u"IMAP4");
  EXPECT_EQ(rows[0].address, u"me@home.example");
  // An empty transport counts as none given.
  EXPECT_EQ(rows[1].transport, u"SMS") << "empty leaves it to the default";
}

TEST_F(MessageStoresTest, AStoresTableOfBeforeTransportsGetsTheColumn) {
  {
    // The connection is scoped so that it closes before AddMessageStore opens the file.
    ce::sqlite::Connection db(mapi::MessagesFile());
    ASSERT_EQ(db.Execute("CREATE TABLE message_stores(display_name TEXT NOT NULL UNIQUE,"
                         " entry_id BLOB NOT NULL UNIQUE, address TEXT NOT NULL DEFAULT '');"
                         "INSERT INTO message_stores VALUES ('Old', x'01', 'old@example')"),
              SQLITE_OK);
  }
  ASSERT_EQ(mapi::AddMessageStore(u"New", u"", u"POP3"), StoreChange::kDone);
  const auto rows = mapi::ReadMessageStores().value();
  ASSERT_EQ(rows.size(), 2u);
  // The row that existed before gets the same transport as a store added with an address.
  EXPECT_EQ(rows[0].transport, u"ActiveSync");
  EXPECT_EQ(rows[1].transport, u"POP3");
}

}  // namespace
