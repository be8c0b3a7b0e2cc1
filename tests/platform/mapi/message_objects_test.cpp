/*
 * Exercises the MAPI message objects through the store fixture's SMS store. It covers property
 * reads and writes, entry identifiers across two sessions, contents and recipient tables read in
 * batches, submission, deletion, body streams and unread counts. Most tests create inbox messages
 * with NewMessage, act on them through IMessage, IMAPIFolder or IMAPITable, and check results by
 * rereading properties, identifiers or the journal. A table is shaped with SetColumns and
 * SortTable, then drained by repeated QueryRows calls until one returns no rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/time/clock.h"
#include "tests/platform/mapi/mapi_store_fixture.h"

namespace {

using namespace mapi::testing;
using MessageObjectsTest = MapiStoreTest;

std::vector<SPropValue> Props(IMessage& message, std::span<const ULONG> tags) {
  std::vector<SPropValue> values;
  EXPECT_EQ(message.GetProps(tags, &values), S_OK);
  return values;
}

std::u16string Subject(const SRow& row) {
  for (const SPropValue& value : row) {
    if (value.ulPropTag == PR_SUBJECT) return std::get<std::u16string>(value.value);
  }
  return u"<none>";
}

TEST_F(MessageObjectsTest, AnUnsetTextOrTimeReadsAsAnErrorUnderItsOwnIdentifier) {
  boost::intrusive_ptr<IMessage> message;
  ASSERT_EQ(inbox_->CreateMessage(&message), S_OK);
  const auto values = Props(*message, kMessageColumns);
  ASSERT_EQ(values.size(), std::size(kMessageColumns));
  for (size_t i = 0; i < values.size(); ++i) {
    const ULONG tag = kMessageColumns[i];
    // Unset text and time properties read as PT_ERROR under their own property id; for example, an
    // unset PR_SUBJECT comes back tagged PROP_TAG(PT_ERROR, PROP_ID(PR_SUBJECT)). Every other
    // column reads under its real tag.
    const bool text = PROP_TYPE(tag) == PT_UNICODE || PROP_TYPE(tag) == PT_SYSTIME;
    SCOPED_TRACE(i);
    EXPECT_EQ(values[i].ulPropTag, text ? PROP_TAG(PT_ERROR, PROP_ID(tag)) : tag);
  }
}

TEST_F(MessageObjectsTest, WrittenValuesReadBackAndAWrongTypeWritesNothing) {
  auto message = NewMessage(*inbox_, u"Hi", u"Ann");
  // One wrong-typed value spoils the whole call: the subject read later is still "Hi", not
  // "Changed".
  const SPropValue wrongType[] = {{PR_SUBJECT, u"Changed"}, {PR_MESSAGE_FLAGS, std::u16string(u"1")}};
  EXPECT_EQ(message->SetProps(wrongType), E_INVALIDARG);
  const SPropValue more[] = {{PR_MESSAGE_DELIVERY_TIME, FILETIME{133000000000000000}},
                             {PR_MESSAGE_FLAGS, LONG{MSGFLAG_READ}}};
  ASSERT_EQ(message->SetProps(more), S_OK);
  const ULONG tags[] = {PR_SUBJECT, PR_SENDER_NAME, PR_MESSAGE_DELIVERY_TIME, PR_MESSAGE_FLAGS};
  const auto values = Props(*message, tags);
  EXPECT_EQ(std::get<std::u16string>(values[0].value), u"Hi");
  EXPECT_EQ(std::get<std::u16string>(values[1].value), u"Ann");
  EXPECT_EQ(std::get<FILETIME>(values[2].value), FILETIME{133000000000000000});
  EXPECT_EQ(std::get<LONG>(values[3].value), LONG{MSGFLAG_READ});
}

TEST_F(MessageObjectsTest, EachSessionHasItsOwnBytesAndOnlyCompareEntryIDsMatchesThem) {
  auto message = NewMessage(*inbox_, u"Hi");
  auto other = NewMessage(*inbox_, u"Other");
  std::unique_ptr<MapiSession> second;
  ASSERT_EQ(MAPILogonEx(second), S_OK);
  auto secondStore = OpenStoreNamed(*second, u"SMS");
  ASSERT_TRUE(secondStore);
  auto secondInbox = OpenFolder(*secondStore, 0);
  SRowSet rows;
  auto table = boost::intrusive_ptr<IMAPITable>();
  ASSERT_EQ(secondInbox->GetContentsTable(&table), S_OK);
  const ULONG columns[] = {PR_ENTRYID};
  ASSERT_EQ(table->SetColumns(columns), S_OK);
  ASSERT_EQ(table->QueryRows(10, &rows), S_OK);
  ASSERT_EQ(rows.size(), 2u);
  // The other session lists the "Hi" message first. The bytes it gives for it differ from this
  // session's, yet CompareEntryIDs treats the two as the same message.
  const auto seenThere = std::get<std::vector<uint8_t>>(rows[0][0].value);
  const auto here = EntryIdOf(*message);
  EXPECT_NE(seenThere, here);
  // Starts FALSE, so TRUE can only come from the call.
  ULONG same = FALSE;
  ASSERT_EQ(session_->CompareEntryIDs(here, seenThere, &same), S_OK);
  EXPECT_EQ(same, ULONG{TRUE});
  ASSERT_EQ(session_->CompareEntryIDs(EntryIdOf(*other), seenThere, &same), S_OK);
  EXPECT_EQ(same, ULONG{FALSE});
  const EntryId garbage = {1, 2, 3};
  // Bytes that are no entry identifier at all give an error instead of FALSE.
  EXPECT_EQ(session_->CompareEntryIDs(garbage, seenThere, &same), MAPI_E_INVALID_ENTRYID);
  // And the other session's bytes open the message here too.
  boost::intrusive_ptr<IMessage> opened;
  EXPECT_EQ(sms_->OpenMessage(seenThere, &opened), S_OK);
}

TEST_F(MessageObjectsTest, AContentsTableIsReadInBatchesInTheOrderAsked) {
  // The subjects are the 25 single letters A through Y, one message each.
  for (int i = 0; i < 25; ++i) NewMessage(*inbox_, std::u16string(1, static_cast<char16_t>(u'A' + i)));
  boost::intrusive_ptr<IMAPITable> table;
  ASSERT_EQ(inbox_->GetContentsTable(&table), S_OK);
  const ULONG columns[] = {PR_ENTRYID, PR_SUBJECT};
  ASSERT_EQ(table->SetColumns(columns), S_OK);
  // The expected order runs from Y back to A, so true asks for descending order.
  ASSERT_EQ(table->SortTable(PR_SUBJECT, true), S_OK);
  ULONG count = 0;
  ASSERT_EQ(table->GetRowCount(&count), S_OK);
  EXPECT_EQ(count, 25u);
  std::vector<size_t> batches;
  std::u16string order;
  // With 10 rows asked per call, the 25 rows come as 10, 10 and 5; the fourth call returns none,
  // which ends the loop.
  for (;;) {
    SRowSet rows;
    ASSERT_EQ(table->QueryRows(10, &rows), S_OK);
    if (rows.empty()) break;
    batches.push_back(rows.size());
    for (const SRow& row : rows) order += Subject(row);
  }
  EXPECT_EQ(batches, (std::vector<size_t>{10, 10, 5}));
  EXPECT_EQ(order, u"YXWVUTSRQPONMLKJIHGFEDCBA");
}

TEST_F(MessageObjectsTest, SubmittingMovesTheMessageToSentItemsUnderANewIdentifier) {
  auto outbox = OpenFolder(*sms_, PR_CE_IPM_OUTBOX_ENTRYID);
  ASSERT_TRUE(outbox);
  auto message = NewMessage(*outbox, u"On its way");
  // UNSENT marks the message as waiting; after submitting, only FROMME remains.
  const SPropValue unsent[] = {{PR_MESSAGE_FLAGS, LONG{MSGFLAG_UNSENT | MSGFLAG_FROMME}}};
  ASSERT_EQ(message->SetProps(unsent), S_OK);
  const EntryId before = EntryIdOf(*message);
  ASSERT_EQ(message->SubmitMessage(), S_OK);
  const EntryId after = EntryIdOf(*message);
  // Starts TRUE, so FALSE can only come from the call.
  ULONG same = TRUE;
  ASSERT_EQ(session_->CompareEntryIDs(before, after, &same), S_OK);
  EXPECT_EQ(same, ULONG{FALSE});
  boost::intrusive_ptr<IMessage> opened;
  // The old identifier no longer opens anything.
  EXPECT_EQ(sms_->OpenMessage(before, &opened), MAPI_E_NOT_FOUND);
  ASSERT_EQ(sms_->OpenMessage(after, &opened), S_OK);
  const ULONG flags[] = {PR_MESSAGE_FLAGS};
  EXPECT_EQ(std::get<LONG>(Props(*opened, flags)[0].value), LONG{MSGFLAG_FROMME});
  const auto journal = ce::ReadJournalLines();
  ASSERT_TRUE(journal);
  ASSERT_EQ(journal->size(), 1u);
  // rfind from position 0 checks that the line starts with "submit ".
  EXPECT_EQ(journal->front().rfind("submit ", 0), 0u);
}

TEST_F(MessageObjectsTest, DeletingAMessageOfAnotherFolderIsAPartialCompletion) {
  auto message = NewMessage(*inbox_, u"Here");
  const EntryId ids[] = {EntryIdOf(*message)};
  auto sent = OpenFolder(*sms_, PR_IPM_SENTMAIL_ENTRYID);
  // The message is not in Sent Items, so nothing is deleted and the inbox delete right after still
  // succeeds; repeating that delete finds nothing and is partial again.
  EXPECT_EQ(sent->DeleteMessages(ids), MAPI_W_PARTIAL_COMPLETION);
  EXPECT_EQ(inbox_->DeleteMessages(ids), S_OK);
  EXPECT_EQ(inbox_->DeleteMessages(ids), MAPI_W_PARTIAL_COMPLETION);
  // Even on a deleted message, a null output vector gives E_INVALIDARG rather than
  // MAPI_E_NOT_FOUND.
  EXPECT_EQ(message->GetProps(kMessageColumns, nullptr), E_INVALIDARG);
  std::vector<SPropValue> values;
  EXPECT_EQ(message->GetProps(kMessageColumns, &values), MAPI_E_NOT_FOUND);
}

TEST_F(MessageObjectsTest, RecipientsComeInTheOrderAddedAndNoneIsAnError) {
  auto message = NewMessage(*inbox_, u"To two");
  boost::intrusive_ptr<IMAPITable> table;
  // A message with no recipients has no table at all rather than an empty one.
  EXPECT_EQ(message->GetRecipientTable(&table), MAPI_E_NO_RECIPIENTS);
  const SRowSet recipients = {
      {{PR_RECIPIENT_TYPE, LONG{MAPI_TO}}, {PR_DISPLAY_NAME, u"Ann"}, {PR_EMAIL_ADDRESS, u"+111"}},
      {{PR_RECIPIENT_TYPE, LONG{MAPI_CC}}, {PR_DISPLAY_NAME, u"Bob"}, {PR_EMAIL_ADDRESS, u"+222"}}};
  ASSERT_EQ(message->ModifyRecipients(recipients), S_OK);
  ASSERT_EQ(message->GetRecipientTable(&table), S_OK);
  SRowSet rows;
  // With no SetColumns call, each row holds its properties in the order given to ModifyRecipients,
  // so index 0 is the type and index 1 the name. Each QueryRows(1) moves on by one row, and the
  // third finds none.
  ASSERT_EQ(table->QueryRows(1, &rows), S_OK);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(std::get<std::u16string>(rows[0][1].value), u"Ann");
  ASSERT_EQ(table->QueryRows(1, &rows), S_OK);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(std::get<LONG>(rows[0][0].value), LONG{MAPI_CC});
  ASSERT_EQ(table->QueryRows(1, &rows), S_OK);
  EXPECT_TRUE(rows.empty());
}

// What the recipient table names each recipient: its name, or its address
// when it was given by address only (as an SMS is sent).
TEST_F(MessageObjectsTest, ARecipientGivenByAddressOnlyIsNamedByItsAddress) {
  auto message = NewMessage(*inbox_, u"To two");
  const SRowSet recipients = {
      {{PR_RECIPIENT_TYPE, LONG{MAPI_TO}}, {PR_DISPLAY_NAME, u"Ann"}, {PR_EMAIL_ADDRESS, u"+111"}},
      {{PR_RECIPIENT_TYPE, LONG{MAPI_TO}}, {PR_ADDRTYPE, u"SMS"}, {PR_EMAIL_ADDRESS, u"+222"}}};
  ASSERT_EQ(message->ModifyRecipients(recipients), S_OK);
  boost::intrusive_ptr<IMAPITable> table;
  ASSERT_EQ(message->GetRecipientTable(&table), S_OK);
  const ULONG columns[] = {PR_DISPLAY_NAME};
  table->SetColumns(columns);
  std::u16string names;
  // The second recipient has only an address type and an address, so its name column shows "+222".
  for (SRowSet rows; SUCCEEDED(table->QueryRows(1, &rows)) && !rows.empty();) {
    names += std::get<std::u16string>(rows[0][0].value) + u";";
  }
  EXPECT_EQ(names, u"Ann;+222;");
}

struct SubmitTimeCase {
  const char* label;
  bool timed;  // the message has a delivery time of its own before it goes
  FILETIME expected;
};

class SubmitTimeTest : public MessageObjectsTest, public ::testing::WithParamInterface<SubmitTimeCase> {};

// The two times differ, so the result shows whether the stamp or the message's own time was kept.
constexpr FILETIME kSentAt = 133'000'000'000'000'000;
constexpr FILETIME kOwnTime = 132'000'000'000'000'000;

// A message sent without a time of its own takes the time it went, so that
// it sorts among the others (an all-zero time sorts last of all).
TEST_P(SubmitTimeTest, SubmittingStampsTheTimeItWentUnlessTheMessageHasOne) {
  // The clock is faked so that the untimed case can expect kSentAt exactly.
  ce::FakeClock clock(0, kSentAt);
  auto outbox = OpenFolder(*sms_, PR_CE_IPM_OUTBOX_ENTRYID);
  ASSERT_TRUE(outbox);
  auto message = NewMessage(*outbox, u"On its way");
  if (GetParam().timed) {
    const SPropValue time[] = {{PR_MESSAGE_DELIVERY_TIME, kOwnTime}};
    ASSERT_EQ(message->SetProps(time), S_OK);
  }
  ASSERT_EQ(message->SubmitMessage(), S_OK);
  boost::intrusive_ptr<IMessage> sent;
  // EntryIdOf reads the identifier the message has after submitting, which is the one that still
  // opens.
  ASSERT_EQ(sms_->OpenMessage(EntryIdOf(*message), &sent), S_OK);
  const ULONG tags[] = {PR_MESSAGE_DELIVERY_TIME};
  const auto values = Props(*sent, tags);
  // Checked first so that a missing or error time fails here instead of throwing in std::get.
  ASSERT_TRUE(std::holds_alternative<FILETIME>(values[0].value));
  EXPECT_EQ(std::get<FILETIME>(values[0].value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SubmitTimeTest,
                         ::testing::Values(SubmitTimeCase{"untimed", false, kSentAt},
                                           SubmitTimeCase{"timed", true, kOwnTime}),
                         [](const auto& info) { return std::string(info.param.label); });

struct StreamCase {
  const char* label;
  ULONG tag;
  ULONG statusBit;
};

class BodyStreamTest : public MapiStoreTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(BodyStreamTest, AWrittenStreamReadsBackWholeAndSetsItsStatusBit) {
  auto message = NewMessage(*inbox_, u"Body");
  boost::intrusive_ptr<IStream> stream;
  // Before any write, a body stream does not exist.
  EXPECT_EQ(message->OpenProperty(GetParam().tag, &stream), MAPI_E_NOT_FOUND);
  // The text is 18 bytes: two 8-byte lines and a CRLF, so the 64-byte buffer below takes it in one
  // Read.
  const std::string text = "line one\r\nline two";
  ASSERT_EQ(
      message->WriteProperty(GetParam().tag, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())),
      S_OK);
  ASSERT_EQ(message->OpenProperty(GetParam().tag, &stream), S_OK);
  uint64_t size = 0;
  ASSERT_EQ(stream->Stat(&size), S_OK);
  EXPECT_EQ(size, text.size());
  std::string read(64, '\0');
  uint32_t count = 0;
  ASSERT_EQ(stream->Read(read.data(), 64, &count), S_OK);
  EXPECT_EQ(read.substr(0, count), text);
  const ULONG tags[] = {PR_MSG_STATUS, PR_CONTENT_LENGTH};
  const auto values = Props(*message, tags);
  // The status equals exactly this stream's bit, and the content length is the 18 bytes written.
  EXPECT_EQ(static_cast<ULONG>(std::get<LONG>(values[0].value)), GetParam().statusBit);
  EXPECT_EQ(std::get<LONG>(values[1].value), static_cast<LONG>(text.size()));
}

INSTANTIATE_TEST_SUITE_P(Streams, BodyStreamTest,
                         ::testing::Values(StreamCase{"Mime", PR_CE_MIME_TEXT, MSGSTATUS_HAS_PR_CE_MIME_TEXT},
                                           StreamCase{"Plain", PR_BODY, MSGSTATUS_HAS_PR_BODY},
                                           StreamCase{"Html", PR_BODY_HTML, MSGSTATUS_HAS_PR_BODY_HTML}),
                         [](const auto& info) { return std::string(info.param.label); });

bool SameValue(const SPropValue& a, const SPropValue& b) {
  // Differing tags or variant alternatives settle the answer at once, which also makes the
  // std::get on b below safe.
  if (a.ulPropTag != b.ulPropTag || a.value.index() != b.value.index()) return false;
  return std::visit(
      [&](const auto& value) {
        using Value = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<Value, PropError>) {
          // Error values are compared by their code alone.
          return value.code == std::get<PropError>(b.value).code;
        } else {
          return value == std::get<Value>(b.value);
        }
      },
      a.value);
}

// Every property a message reads for itself, and its folder.
const std::vector<ULONG> kEveryColumn = [] {
  // Built once at startup, because the instantiation below takes its parameters from it.
  std::vector<ULONG> tags(std::begin(kMessageColumns), std::end(kMessageColumns));
  tags.push_back(PR_PARENT_ENTRYID);
  return tags;
}();

class OneColumnTest : public MapiStoreTest, public ::testing::WithParamInterface<ULONG> {};

// A read of one property takes only what it is made of from the file: the
// length and size are made of the streams, the subject and the sender.
TEST_P(OneColumnTest, ATableOrAReadOfOnePropertyGivesWhatAReadOfAllGives) {
  const ULONG tag = GetParam();
  auto whole = NewMessage(*inbox_, u"Hi there", u"Ann");
  // The first message sets subject, sender, address, time, class, flags and a body; the second
  // only a subject; the third nothing. Each column is thus compared across a full, a partial and
  // an empty message.
  const SPropValue more[] = {{PR_SENDER_EMAIL_ADDRESS, std::u16string(u"Ann <+4930111>")},
                             {PR_MESSAGE_DELIVERY_TIME, FILETIME{133000000000000000}},
                             {PR_MESSAGE_CLASS, std::u16string(u"IPM.SMStext")},
                             {PR_MESSAGE_FLAGS, LONG{MSGFLAG_READ}}};
  ASSERT_EQ(whole->SetProps(more), S_OK);
  const std::string body = "a body of its own length";
  ASSERT_EQ(whole->WriteProperty(PR_BODY, std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size())), S_OK);
  auto subjectOnly = NewMessage(*inbox_, u"Only a subject");
  boost::intrusive_ptr<IMessage> bare;
  ASSERT_EQ(inbox_->CreateMessage(&bare), S_OK);
  const std::vector<boost::intrusive_ptr<IMessage>> messages = {whole, subjectOnly, bare};

  boost::intrusive_ptr<IMAPITable> table;
  ASSERT_EQ(inbox_->GetContentsTable(&table), S_OK);
  // PR_NULL takes the first column as a placeholder, so the tested property sits at index 1, as
  // the checks below expect.
  const ULONG columns[] = {PR_NULL, tag};
  ASSERT_EQ(table->SetColumns(columns), S_OK);
  SRowSet rows;
  ASSERT_EQ(table->QueryRows(10, &rows), S_OK);
  ASSERT_EQ(rows.size(), messages.size());
  for (size_t i = 0; i < messages.size(); ++i) {
    SCOPED_TRACE(i);
    const auto all = Props(*messages[i], kEveryColumn);
    // The expected value is the one at the tag's position in a read of all columns.
    const SPropValue& expected =
        all.at(std::find(kEveryColumn.begin(), kEveryColumn.end(), tag) - kEveryColumn.begin());
    ASSERT_EQ(rows[i].size(), 2u);
    EXPECT_TRUE(rows[i][0].IsError()) << "a placeholder holds nothing";
    EXPECT_TRUE(SameValue(rows[i][1], expected)) << "in the table";
    const ULONG one[] = {tag};
    EXPECT_TRUE(SameValue(Props(*messages[i], one).at(0), expected)) << "read alone";
  }
}

INSTANTIATE_TEST_SUITE_P(Properties, OneColumnTest, ::testing::ValuesIn(kEveryColumn), [](const auto& info) {
  char name[16];
  // Names each case by its tag in eight hex digits; for example, 0x12345678 gives "x12345678". The
  // 16-byte buffer holds those 9 characters and the terminator.
  std::snprintf(name, sizeof name, "x%08X", info.param);
  return std::string(name);
});

TEST_F(MessageObjectsTest, TheInboxCountsItsUnreadMessages) {
  NewMessage(*inbox_, u"One");
  auto read = NewMessage(*inbox_, u"Two");
  const SPropValue flags[] = {{PR_MESSAGE_FLAGS, LONG{MSGFLAG_READ}}};
  ASSERT_EQ(read->SetProps(flags), S_OK);
  // A message in Sent Items must not count toward the inbox.
  NewMessage(*OpenFolder(*sms_, PR_IPM_SENTMAIL_ENTRYID), u"Elsewhere");
  std::vector<SPropValue> values;
  const ULONG tags[] = {PR_CONTENT_UNREAD};
  ASSERT_EQ(inbox_->GetProps(tags, &values), S_OK);
  // Of the two inbox messages, only "One" is unread.
  EXPECT_EQ(std::get<LONG>(values[0].value), 1);
}

TEST_F(MessageObjectsTest, DeletingAStoreTakesItsMessagesWithIt) {
  auto message = NewMessage(*inbox_, u"Gone with it");
  std::vector<SPropValue> values;
  const ULONG tags[] = {PR_ENTRYID};
  ASSERT_EQ(sms_->GetProps(tags, &values), S_OK);
  // The store is deleted through its own entry identifier, read from the store itself.
  ASSERT_EQ(session_->DeleteMsgStore(std::get<std::vector<uint8_t>>(values[0].value)), S_OK);
  EXPECT_FALSE(OpenStoreNamed(*session_, u"SMS"));
  // The message object fetched earlier is still held, but reads of it now fail.
  EXPECT_EQ(message->GetProps(tags, &values), MAPI_E_NOT_FOUND);
  // Only the deleted store goes; Work still opens.
  EXPECT_TRUE(OpenStoreNamed(*session_, u"Work"));
}

}  // namespace
