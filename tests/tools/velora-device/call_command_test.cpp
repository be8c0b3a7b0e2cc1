// velora-device call as the phone's dialer: the calls it logs, how it lists
// them, what it deletes, and the words and seed lines it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/phone/call_log_faults.h"
#include "tests/tools/velora-device/device_command_fixture.h"
#include "tools/velora-device/call_seed.h"
#include "tools/velora-device/call_words.h"

namespace {

using velora::testing::DeviceCommandTest;

class CallCommandTest : public DeviceCommandTest {
 protected:
  // The words are prepended with "call add". The ASSERT leaves only this helper on failure, as
  // gtest's fatal assertions do, and the test goes on.
  void Add(std::vector<std::string> words) {
    words.insert(words.begin(), {"call", "add"});
    const auto added = Run(words);
    ASSERT_EQ(added.exitCode, 0) << added.err;
  }
};

// The list is ordered newest start first and numbered from 0, with columns for position, start,
// end, direction, number and name. The note is not printed. A start without seconds is printed
// with :00, and a missing end takes the start's time.
TEST_F(CallCommandTest, CallsAreListedNewestFirstAndDeletedByPosition) {
  Add({"--direction", "missed", "--start", "2024-05-01T12:30:00Z", "--number", "+4930111", "--name", "Anna Bell"});
  Add({"--direction", "outgoing", "--start", "2024-05-02T08:00Z", "--end", "2024-05-02T08:05:10Z"});
  Add({"--direction", "incoming", "--start", "2024-05-01T09:00:00Z", "--note", "kept"});
  EXPECT_EQ(Run({"call", "list"}).out,
            "0\t2024-05-02T08:00:00Z\t2024-05-02T08:05:10Z\toutgoing\t\t\n"
            "1\t2024-05-01T12:30:00Z\t2024-05-01T12:30:00Z\tmissed\t+4930111\tAnna Bell\n"
            "2\t2024-05-01T09:00:00Z\t2024-05-01T09:00:00Z\tincoming\t\t\n");
  // Delete takes a list position, so after position 1 goes the calls are renumbered 0 and 1.
  // Position 2 no longer exists and gives exit 1.
  EXPECT_EQ(Run({"call", "delete", "1"}).exitCode, 0);
  EXPECT_EQ(Run({"call", "delete", "2"}).exitCode, 1) << "only two are left";
  EXPECT_EQ(Run({"call", "list"}).out,
            "0\t2024-05-02T08:00:00Z\t2024-05-02T08:05:10Z\toutgoing\t\t\n"
            "1\t2024-05-01T09:00:00Z\t2024-05-01T09:00:00Z\tincoming\t\t\n");
  // Clear empties the log, and listing an empty log prints nothing and still exits 0.
  EXPECT_EQ(Run({"call", "clear"}).exitCode, 0);
  EXPECT_EQ(Run({"call", "list"}).out, "");
}

// The log's first seek, to its end, fails only for an empty log (E_FAIL);
// any other failure there is the log's, said with its reason.
struct FirstSeekCase {
  const char* label;
  // The injected failure's HRESULT.
  HRESULT seek;  // S_OK: the seek is left alone
  // The expected exit code of call list.
  int exit;
  // The expected stderr, word for word.
  const char* err;
};

// TearDown clears the injected failures even when the test fails, so none carries into later
// tests.
class CallListFirstSeekTest : public DeviceCommandTest, public ::testing::WithParamInterface<FirstSeekCase> {
 protected:
  void TearDown() override { phone::ClearCallLogFailures(); }
};

TEST_P(CallListFirstSeekTest, AnEmptyLogListsNothingAndAFailedSeekSaysWhy) {
  // Cleared first as well, so that the EmptyLog case runs on an unaltered log.
  phone::ClearCallLogFailures();
  if (GetParam().seek != S_OK) phone::InjectCallLogFailure(phone::CallLogCall::Seek, GetParam().seek);
  // The list runs in this process, where the injected failure is set, rather than as a separate
  // tool process.
  const auto listed = velora::testing::RunInProcess({"call", "list"});
  EXPECT_EQ(listed.exit, GetParam().exit);
  EXPECT_EQ(listed.out, "");
  EXPECT_EQ(listed.err, GetParam().err);
}

// The number in each message is the Win32 code inside the HRESULT: 112 for ERROR_DISK_FULL, and 14
// for E_OUTOFMEMORY, whose code is ERROR_OUTOFMEMORY.
INSTANTIATE_TEST_SUITE_P(
    Seeks, CallListFirstSeekTest,
    ::testing::Values(FirstSeekCase{"EmptyLog", S_OK, 0, ""},
                      FirstSeekCase{"DiskFull",
                                    HRESULT_FROM_WIN32(ERROR_DISK_FULL),
                                    1,
                                    "velora-device: cannot read the call log: the disk is full (error 112)\n"},
                      FirstSeekCase{"OutOfMemory",
                                    E_OUTOFMEMORY,
                                    1,
                                    "velora-device: cannot read the call log: out of memory (error 14)\n"}),
    [](const auto& info) { return std::string(info.param.label); });

struct WordsCase {
  const char* label;
  std::vector<std::string> words;
  // Otherwise, the exact error text the parser must give.
  const char* error;  // null: accepted
};

// The words parser is called directly, without a device root or a process.
class CallWordsTest : public ::testing::TestWithParam<WordsCase> {};

// Every accepted case gives no --end, so each must come back with the end equal to the start.
TEST_P(CallWordsTest, OnlyACompleteCallIsTaken) {
  std::string error;
  const auto call = velora::device::ParseCallWords(GetParam().words, &error);
  if (GetParam().error == nullptr) {
    ASSERT_TRUE(call) << error;
    EXPECT_EQ(call->ftEndTime, call->ftStartTime) << "the end defaults to the start";
  } else {
    EXPECT_FALSE(call);
    EXPECT_EQ(error, GetParam().error);
  }
}

// A --direction alone is enough for a call. A time without the trailing Z is refused, as is a day
// the calendar lacks, such as February 30. A negative --flags, an option with no value after it
// and an unknown option are refused with their own texts.
INSTANTIATE_TEST_SUITE_P(
    Words, CallWordsTest,
    ::testing::Values(
        WordsCase{"DirectionAlone", {"--direction", "missed"}, nullptr},
        WordsCase{"NoDirection", {"--number", "1"}, "a call wants --direction missed|incoming|outgoing"},
        WordsCase{"AnotherDirection", {"--direction", "forwarded"}, "a wrong value for --direction: forwarded"},
        WordsCase{"ALocalTime",
                  {"--direction", "missed", "--start", "2024-05-01T12:30:00"},
                  "a wrong value for --start: 2024-05-01T12:30:00"},
        WordsCase{"NoSuchDay",
                  {"--direction", "missed", "--end", "2024-02-30T12:30:00Z"},
                  "a wrong value for --end: 2024-02-30T12:30:00Z"},
        WordsCase{"NegativeFlags", {"--direction", "missed", "--flags", "-1"}, "a wrong value for --flags: -1"},
        WordsCase{"AnOptionWithoutValue", {"--direction", "missed", "--note"}, "--note wants a value"},
        WordsCase{"AnotherOption", {"--direction", "missed", "--colour", "red"}, "no option --colour"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CallSeedTest, AWrongCallNamesItsLine) {
  std::string error;
  EXPECT_FALSE(velora::device::ParseCallSeed("# calls\n\n[call]\ndirection\tmissed\n\n[call]\nnumber\t1\n", &error));
  EXPECT_EQ(error, "the call of line 6: a call wants --direction missed|incoming|outgoing");
  const auto calls = velora::device::ParseCallSeed("[call]\ndirection\toutgoing\nname-type\tw\n", &error);
  ASSERT_TRUE(calls) << error;
  ASSERT_EQ(calls->size(), 1u);
  EXPECT_EQ((*calls)[0].iom, IOM_OUTGOING);
  EXPECT_EQ((*calls)[0].pszNameType, u"w");
}

}  // namespace
