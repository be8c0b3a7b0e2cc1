// The radio interface on a device root: what opening answers for the failures
// a test stores, the data-off command and its result on the handle's thread,
// and a handle closed from inside its own callback.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/ce/registry/registry.h"
#include "platform/ril/ril.h"
#include "tests/support/device_fixture.h"
#include "tests/support/test_deadline.h"

namespace {

using RadioInterfaceTest = velora::testing::DeviceTest;

// What a handle's callbacks saw, and on which thread.
struct Seen {
  std::mutex mutex;  // guards everything below
  std::condition_variable changed;
  // Set by OnResult; the test waits until it has a value to know the command's answer has come.
  std::optional<DWORD> resultCode;
  std::thread::id resultThread;
  int notifications = 0;
  // When non-null, OnNotify closes this handle from inside the notification. It is read under the
  // lock but closed after the lock is released.
  HRIL closeInCallback = nullptr;
  bool closedInCallback = false;

  // A function-local static that the static callbacks read. WithSeen points it at the fixture's
  // Seen for each test and clears it afterwards.
  static Seen*& Current() {
    static Seen* current = nullptr;
    return current;
  }
  static void OnResult(DWORD code, HRESULT, const void*, DWORD, DWORD) {
    Seen& seen = *Current();
    std::lock_guard lock(seen.mutex);
    seen.resultCode = code;
    seen.resultThread = std::this_thread::get_id();
    seen.changed.notify_all();
  }
  // Counts each notification, then closes the handle named in closeInCallback, if any.
  // closedInCallback is set only after RIL_Deinitialize has returned inside the callback, so the
  // test waits for the whole close.
  static void OnNotify(DWORD, const void*, DWORD, DWORD) {
    Seen& seen = *Current();
    HRIL handle = nullptr;
    {
      std::lock_guard lock(seen.mutex);
      ++seen.notifications;
      handle = seen.closeInCallback;
    }
    if (handle != nullptr) RIL_Deinitialize(handle);
    std::lock_guard lock(seen.mutex);
    seen.closedInCallback = handle != nullptr;
    seen.changed.notify_all();
  }
  template <class Condition>
  bool WaitUntil(Condition condition) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, velora::testing::TestDeadline(), condition);
  }
};

class WithSeen : public RadioInterfaceTest {
 protected:
  void SetUp() override { Seen::Current() = &seen_; }
  void TearDown() override { Seen::Current() = nullptr; }
  Seen seen_;
};

// The expected HRESULT is both the DWORD stored under failureName and what RIL_Initialize must
// return.
struct OpenCase {
  const char* what;
  const char16_t* failureName;  // null: none stored
  HRESULT expected;
};

const OpenCase kOpenCases[] = {
    {"opens", nullptr, S_OK},
    {"absent", u"Absent", static_cast<HRESULT>(0x80004001u)},
    {"failing", u"InitializeError", static_cast<HRESULT>(0x80004005u)},
};

class RadioOpenTest : public RadioInterfaceTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(RadioOpenTest, AnswersTheStoredFailure) {
  if (GetParam().failureName != nullptr) {
    ASSERT_EQ(
        RegistrySetDWORD(
            HKEY_LOCAL_MACHINE, kRadioInterfaceKey, GetParam().failureName, static_cast<DWORD>(GetParam().expected)),
        S_OK);
  }
  HRIL radio = nullptr;
  EXPECT_EQ(RIL_Initialize(1, nullptr, nullptr, RIL_NCLASS_ALL, 0, &radio), GetParam().expected);
  // A handle is handed out exactly when the expected result is a success.
  EXPECT_EQ(radio != nullptr, SUCCEEDED(GetParam().expected));
  if (radio != nullptr) {
    EXPECT_EQ(RIL_Deinitialize(radio), S_OK);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, RadioOpenTest, ::testing::ValuesIn(kOpenCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(WithSeen, DataOffDisablesDataAndReportsOnTheHandlesThread) {
  HRIL radio = nullptr;
  ASSERT_EQ(RIL_Initialize(1, &Seen::OnResult, nullptr, RIL_NCLASS_ALL, 0, &radio), S_OK);
  // The two DWORDs are copied into a byte buffer because RIL_DevSpecific takes bytes. A positive
  // return is the queued command's id.
  const DWORD command[] = {1337, 1};
  BYTE bytes[sizeof command];
  std::memcpy(bytes, command, sizeof bytes);
  EXPECT_GT(RIL_DevSpecific(radio, bytes, sizeof bytes), 0);
  ASSERT_TRUE(seen_.WaitUntil([&] { return seen_.resultCode.has_value(); }));
  EXPECT_EQ(*seen_.resultCode, RIL_RESULT_OK);
  EXPECT_NE(seen_.resultThread, std::this_thread::get_id());
  DWORD disabled = 0;
  // The command's effect is read back from the phone state key: DataServicesDisabled must be 1.
  EXPECT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"DataServicesDisabled", &disabled), S_OK);
  EXPECT_EQ(disabled, 1u);
  RIL_Deinitialize(radio);
}

TEST_F(WithSeen, AStoredCommandFailureIsTheAnswer) {
  // With CommandError stored, RIL_DevSpecific must return that code at once.
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kRadioInterfaceKey, u"CommandError", 0x80004005u), S_OK);
  HRIL radio = nullptr;
  ASSERT_EQ(RIL_Initialize(1, nullptr, nullptr, RIL_NCLASS_ALL, 0, &radio), S_OK);
  const BYTE command[8] = {0x39, 0x05, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(RIL_DevSpecific(radio, command, sizeof command), static_cast<HRESULT>(0x80004005u));
  DWORD disabled = 0;
  // The value must not exist at all, which a zero value would not show.
  EXPECT_NE(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"DataServicesDisabled", &disabled), S_OK);
  RIL_Deinitialize(radio);
}

TEST_F(WithSeen, AHandleClosedInsideItsOwnCallbackHearsNothingMore) {
  HRIL radio = nullptr;
  // Only device-specific notifications go to OnNotify, and there is no result callback.
  ASSERT_EQ(RIL_Initialize(1, nullptr, &Seen::OnNotify, RIL_NCLASS_DEVSPECIFIC, 0, &radio), S_OK);
  {
    std::lock_guard lock(seen_.mutex);
    seen_.closeInCallback = radio;
  }
  // The broadcast reaches this handle, and its callback closes the same handle.
  ASSERT_EQ(RIL_SendBroadcast(u"first"), S_OK);
  ASSERT_TRUE(seen_.WaitUntil([&] { return seen_.closedInCallback; }));
  // A second handle opened after the close hears the next broadcast: by
  // then the closed one has had its chance and must have let it pass.
  {
    std::lock_guard lock(seen_.mutex);
    seen_.closeInCallback = nullptr;
  }
  HRIL second = nullptr;
  // Opened after closeInCallback was cleared, so its notification only counts and closes nothing.
  ASSERT_EQ(RIL_Initialize(1, nullptr, &Seen::OnNotify, RIL_NCLASS_DEVSPECIFIC, 0, &second), S_OK);
  ASSERT_EQ(RIL_SendBroadcast(u"second"), S_OK);
  ASSERT_TRUE(seen_.WaitUntil([&] { return seen_.notifications >= 2; }));
  // Closed before the count is read, so no later notification can add to it.
  RIL_Deinitialize(second);
  // Exactly two notifications: the first handle's one, and the new handle's one for the second
  // broadcast. The closed handle heard nothing more.
  EXPECT_EQ(seen_.notifications, 2);
}

}  // namespace
