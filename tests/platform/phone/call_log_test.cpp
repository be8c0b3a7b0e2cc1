// The phone's call log as the phone library's four calls read it: newest
// first, a snapshot per handle, typed entries with owned texts, and each
// call failing when a test asks it to.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/phone/call_log.h"
#include "platform/phone/call_log_faults.h"
#include "platform/phone/call_log_table.h"
#include "tests/support/device_fixture.h"

namespace {

// The end time is always the start plus 10, and the number is absent unless given. Other fields
// keep their defaults.
CALLLOGENTRY Entry(FILETIME start, IOM direction, std::optional<std::u16string> number = std::nullopt) {
  CALLLOGENTRY entry;
  entry.ftStartTime = start;
  entry.ftEndTime = start + 10;
  entry.iom = direction;
  entry.pszNumber = std::move(number);
  return entry;
}

class CallLogTest : public velora::testing::DeviceTest {
 protected:
  // Failure injections are cleared before and after each test, so one test's injection cannot
  // reach the next.
  void SetUp() override { phone::ClearCallLogFailures(); }
  void TearDown() override {
    // A handle the test left open in log_ is closed here.
    if (log_ != nullptr) PhoneCloseCallLog(log_);
    phone::ClearCallLogFailures();
  }

  // Adds straight to the current table and returns the key it gives the entry.
  int64_t Add(const CALLLOGENTRY& entry) { return phone::CallLogTable::Current()->Add(entry).value(); }

  // The start times of every entry, read position by position.
  std::vector<FILETIME> Starts() {
    std::vector<FILETIME> starts;
    HANDLE log = nullptr;
    EXPECT_EQ(PhoneOpenCallLog(&log), S_OK);
    DWORD last = 0;
    if (PhoneSeekCallLog(log, CALLLOGSEEK_END, 0, &last) == S_OK) {
      for (DWORD i = 0; i <= last; ++i) {
        DWORD at = 0;
        CALLLOGENTRY entry;
        // cbSize has to be set before every read; any other size is refused with E_INVALIDARG.
        entry.cbSize = kCallLogEntrySize;
        EXPECT_EQ(PhoneSeekCallLog(log, CALLLOGSEEK_BEGINNING, i, &at), S_OK);
        EXPECT_EQ(PhoneGetCallLogEntry(log, &entry), S_OK);
        starts.push_back(entry.ftStartTime);
      }
    }
    EXPECT_EQ(PhoneCloseCallLog(log), S_OK);
    return starts;
  }

  HANDLE log_ = nullptr;
};

// Entries with start times 100, 300, 300 and 200 read back as 300, 300, 200, 100. Of the two 300s,
// the one added last comes first, so the first entry read has the number "3".
TEST_F(CallLogTest, TheNewestCallComesFirstAndEqualStartsByLastAdded) {
  Add(Entry(100, IOM_MISSED, u"1"));
  Add(Entry(300, IOM_INCOMING, u"2"));
  const int64_t laterTwin = Add(Entry(300, IOM_OUTGOING, u"3"));
  Add(Entry(200, IOM_OUTGOING));
  EXPECT_EQ(Starts(), (std::vector<FILETIME>{300, 300, 200, 100}));
  ASSERT_EQ(PhoneOpenCallLog(&log_), S_OK);
  CALLLOGENTRY first;
  first.cbSize = kCallLogEntrySize;
  ASSERT_EQ(PhoneGetCallLogEntry(log_, &first), S_OK);
  EXPECT_EQ(first.pszNumber, u"3") << "key " << laterTwin;
}

TEST_F(CallLogTest, AnEmptyLogHasNoEnd) {
  ASSERT_EQ(PhoneOpenCallLog(&log_), S_OK);
  DWORD position = 7;
  // With no entries, a seek from either origin fails and leaves the output position as it was (7).
  EXPECT_EQ(PhoneSeekCallLog(log_, CALLLOGSEEK_END, 0, &position), E_FAIL);
  EXPECT_EQ(PhoneSeekCallLog(log_, CALLLOGSEEK_BEGINNING, 0, &position), E_FAIL);
  EXPECT_EQ(position, 7u);
}

// position is the output expected after the seek; 99 means the seek left it untouched.
struct SeekCase {
  const char* label;
  CALLLOGSEEK from;
  DWORD offset;
  HRESULT result;
  DWORD position;
};

class CallLogSeekTest : public CallLogTest, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(CallLogSeekTest, SeeksWithinTheEntriesOnly) {
  for (FILETIME start : {10, 20, 30}) Add(Entry(start, IOM_MISSED));
  ASSERT_EQ(PhoneOpenCallLog(&log_), S_OK);
  DWORD position = 99;
  EXPECT_EQ(PhoneSeekCallLog(log_, GetParam().from, GetParam().offset, &position), GetParam().result);
  EXPECT_EQ(position, GetParam().position);
}

// With three entries, the last index is 2. Offset 3 from the beginning is past the last entry.
// Offset 3 from the end would fall before the first. Both of these fail, as does an unknown
// origin, and each leaves position at 99.
INSTANTIATE_TEST_SUITE_P(Seeks, CallLogSeekTest,
                         ::testing::Values(SeekCase{"End", CALLLOGSEEK_END, 0, S_OK, 2},
                                           SeekCase{"First", CALLLOGSEEK_BEGINNING, 0, S_OK, 0},
                                           SeekCase{"Last", CALLLOGSEEK_BEGINNING, 2, S_OK, 2},
                                           SeekCase{"PastTheLast", CALLLOGSEEK_BEGINNING, 3, E_FAIL, 99},
                                           SeekCase{"FromTheEndBeyondTheFirst", CALLLOGSEEK_END, 3, E_FAIL, 99},
                                           SeekCase{"UnknownOrigin", static_cast<CALLLOGSEEK>(8), 0, E_FAIL, 99}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(CallLogTest, AnEntryComesBackWholeWithItsTextsOwned) {
  CALLLOGENTRY stored = Entry(5000, IOM_OUTGOING, u"+4930 123");
  stored.ftEndTime = 9000;
  stored.flags = CALLLOG_OUTGOING | CALLLOG_ROAMING;
  stored.cidt = CALLERIDTYPE_AVAILABLE;
  stored.pszName = u"Anna Bell";
  // An empty name type must come back as an empty text, while the note that was never set stays
  // absent.
  stored.pszNameType = u"";
  Add(stored);
  ASSERT_EQ(PhoneOpenCallLog(&log_), S_OK);
  CALLLOGENTRY read;
  read.cbSize = kCallLogEntrySize;
  ASSERT_EQ(PhoneGetCallLogEntry(log_, &read), S_OK);
  EXPECT_EQ(read.ftStartTime, 5000u);
  EXPECT_EQ(read.ftEndTime, 9000u);
  EXPECT_EQ(read.iom, IOM_OUTGOING);
  EXPECT_EQ(read.flags, CALLLOG_OUTGOING | CALLLOG_ROAMING);
  EXPECT_EQ(read.cidt, CALLERIDTYPE_AVAILABLE);
  EXPECT_EQ(read.pszNumber, u"+4930 123");
  EXPECT_EQ(read.pszName, u"Anna Bell");
  EXPECT_EQ(read.pszNameType, u"") << "an empty text is a text";
  EXPECT_EQ(read.pszNote, std::nullopt);
  // Each read moves the handle to the next position, so a second read past the single entry fails.
  EXPECT_EQ(PhoneGetCallLogEntry(log_, &read), E_FAIL) << "the read moved past the only entry";
}

TEST_F(CallLogTest, AReadWantsTheRecordSize) {
  Add(Entry(1, IOM_MISSED));
  ASSERT_EQ(PhoneOpenCallLog(&log_), S_OK);
  CALLLOGENTRY entry;
  // Any size other than kCallLogEntrySize is refused.
  entry.cbSize = 28;
  EXPECT_EQ(PhoneGetCallLogEntry(log_, &entry), E_INVALIDARG);
}

// The handle keeps the positions it had when opened. An entry added afterwards does not show, so
// the last index stays 0. Reading an entry removed since opening fails.
TEST_F(CallLogTest, AHandleReadsTheLogAsItWasOpened) {
  const int64_t gone = Add(Entry(2, IOM_MISSED));
  ASSERT_EQ(PhoneOpenCallLog(&log_), S_OK);
  Add(Entry(3, IOM_MISSED));
  ASSERT_TRUE(phone::CallLogTable::Current()->Remove(gone));
  DWORD last = 0;
  EXPECT_EQ(PhoneSeekCallLog(log_, CALLLOGSEEK_END, 0, &last), S_OK);
  EXPECT_EQ(last, 0u) << "the entry added later is not in this handle's log";
  CALLLOGENTRY entry;
  entry.cbSize = kCallLogEntrySize;
  EXPECT_EQ(PhoneGetCallLogEntry(log_, &entry), E_FAIL) << "the entry deleted since";
}

TEST_F(CallLogTest, AClosedHandleIsNoLog) {
  ASSERT_EQ(PhoneOpenCallLog(&log_), S_OK);
  EXPECT_EQ(PhoneCloseCallLog(log_), S_OK);
  DWORD position = 0;
  EXPECT_EQ(PhoneSeekCallLog(log_, CALLLOGSEEK_END, 0, &position), E_INVALIDARG);
  EXPECT_EQ(PhoneCloseCallLog(log_), E_INVALIDARG);
  // log_ is cleared so TearDown does not close the handle a third time.
  log_ = nullptr;
}

struct FaultCase {
  const char* label;
  phone::CallLogCall call;
  // The number of calls of this kind that succeed before the injected failure. The cases show the
  // failure then happens once: with passing 0, only the first of two seeks fails.
  int passing;
  // The call that fails: open, seek at the given count of seeks, read...
  int failedSeeks;
  int failedReads;
  bool closeFails;
  bool openFails;
};

class CallLogFaultTest : public CallLogTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(CallLogFaultTest, EachCallFailsWhereTheTestSays) {
  for (FILETIME start : {10, 20}) Add(Entry(start, IOM_MISSED));
  // Only results equal to this code are counted, so other failures are not mistaken for injected
  // ones.
  constexpr HRESULT kInjected = static_cast<HRESULT>(0x80070015u);
  phone::InjectCallLogFailure(GetParam().call, kInjected, GetParam().passing);
  HANDLE log = nullptr;
  const HRESULT opened = PhoneOpenCallLog(&log);
  EXPECT_EQ(opened, GetParam().openFails ? kInjected : S_OK);
  // An injected open failure ends the test; there is no handle to close.
  if (FAILED(opened)) return;
  int failedSeeks = 0;
  int failedReads = 0;
  // Two rounds of seek and read, one for each of the two entries.
  for (DWORD i = 0; i < 2; ++i) {
    DWORD at = 0;
    if (PhoneSeekCallLog(log, CALLLOGSEEK_BEGINNING, i, &at) == kInjected) ++failedSeeks;
    CALLLOGENTRY entry;
    entry.cbSize = kCallLogEntrySize;
    if (PhoneGetCallLogEntry(log, &entry) == kInjected) ++failedReads;
  }
  EXPECT_EQ(failedSeeks, GetParam().failedSeeks);
  EXPECT_EQ(failedReads, GetParam().failedReads);
  EXPECT_EQ(PhoneCloseCallLog(log), GetParam().closeFails ? kInjected : S_OK);
  // Even when the close reports the injected failure, the handle is released, so a second close is
  // refused.
  EXPECT_EQ(PhoneCloseCallLog(log), E_INVALIDARG) << "a failed close still lets the handle go";
}

INSTANTIATE_TEST_SUITE_P(Faults, CallLogFaultTest,
                         ::testing::Values(FaultCase{"Open", phone::CallLogCall::Open, 0, 0, 0, false, true},
                                           FaultCase{"FirstSeek", phone::CallLogCall::Seek, 0, 1, 0, false, false},
                                           FaultCase{"SecondRead", phone::CallLogCall::Read, 1, 0, 1, false, false},
                                           FaultCase{"Close", phone::CallLogCall::Close, 0, 0, 0, true, false}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
