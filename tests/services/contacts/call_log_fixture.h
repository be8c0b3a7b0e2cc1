// The contact store on a fresh device root with a call log the test writes
// as the phone does, and the call log's calls counted from zero.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/phone/call_log_faults.h"
#include "platform/phone/call_log_table.h"
#include "services/contacts/call_log_database.h"
#include "tests/services/contacts/contacts_fixture.h"

namespace velora::testing {

class CallLogTest : public ContactsTest {
 protected:
  void SetUp() override {
    ContactsTest::SetUp();
    phone::ClearCallLogFailures();
  }
  void TearDown() override {
    phone::ClearCallLogFailures();
    ContactsTest::TearDown();
  }

  // A call of the phone's log; the start doubles as the entry's name in
  // the tests, the end is the start plus one.
  static void Call(FILETIME start, IOM direction, std::optional<std::u16string> number = std::nullopt) {
    CALLLOGENTRY entry;
    entry.ftStartTime = start;
    entry.ftEndTime = start + 1;
    entry.iom = direction;
    entry.pszNumber = std::move(number);
    ASSERT_TRUE(phone::CallLogTable::Current()->Add(entry));
  }

  // The start of each entry of a result, in its order.
  static std::vector<FILETIME> Starts(Velora::database::IQueryResult<Velora::database::CallLogContact>& result) {
    std::vector<FILETIME> starts;
    for (uint32_t i = 0; i < result.GetCount(); ++i) starts.push_back(result.GetItem(i)->GetStartFileTime());
    return starts;
  }

  // Every open of the log was closed.
  static void ExpectLogClosed() {
    EXPECT_GT(phone::CallLogCallCount(phone::CallLogCall::Open), 0);
    EXPECT_EQ(phone::CallLogCallCount(phone::CallLogCall::Close), phone::CallLogCallCount(phone::CallLogCall::Open));
  }

  Velora::database::CallLogDatabase calls_;
};

}  // namespace velora::testing
