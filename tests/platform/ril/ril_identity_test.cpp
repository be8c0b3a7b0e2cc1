// The subscriber identity through the radio interface, and the library the
// program loads it from: what each stored setting makes of the request.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/ce/registry/registry.h"
#include "platform/phone/sim.h"
#include "platform/ril/ril.h"
#include "platform/ril/ril_library.h"
#include "tests/support/device_fixture.h"
#include "tests/support/test_deadline.h"

namespace {

using RilIdentityTest = velora::testing::DeviceTest;

// The one answer a handle's result callback got.
struct Answer {
  // Lock this before reading any field here, because OnResult writes them on a thread other than
  // the test's.
  std::mutex mutex;  // guards everything below
  std::condition_variable arrived;
  // Stays empty until a callback arrives. Each test resets it before opening a handle, so an
  // answer left over from an earlier case cannot satisfy Wait.
  std::optional<DWORD> code;
  HRESULT commandId = 0;
  std::string data;
  // Recorded so the test can check that the answer came on a thread other than its own.
  std::thread::id thread;

  static void OnResult(DWORD code, HRESULT commandId, const void* data, DWORD size, DWORD param);
  // Returns false if no code arrives within the test deadline. The predicate also covers a
  // callback that ran before the wait began.
  bool Wait() {
    std::unique_lock lock(mutex);
    return arrived.wait_for(lock, velora::testing::TestDeadline(), [this] { return code.has_value(); });
  }
};

// The user value is 32 bits, as on the phone: too small for a pointer here,
// so the answer is the test's one global.
Answer g_answer;

// Ignores the user value and writes into g_answer instead. It copies exactly size bytes of data,
// so an answer with no data leaves data empty. It notifies only after every field is set under the
// lock.
void Answer::OnResult(DWORD code, HRESULT commandId, const void* data, DWORD size, DWORD) {
  std::lock_guard lock(g_answer.mutex);
  g_answer.code = code;
  g_answer.commandId = commandId;
  g_answer.data.assign(static_cast<const char*>(data), size);
  g_answer.thread = std::this_thread::get_id();
  g_answer.arrived.notify_all();
}

// One row of the request table: the radio-interface setting to store, if any, and its value. It
// also says whether RIL_GetUserIdentity must return a positive command id, and which result code
// and data the callback must then carry.
struct IdentityCase {
  const char* what;
  const char16_t* setting;  // null: none stored
  DWORD value;
  bool requested;
  DWORD code;
  std::string data;
};

class IdentityRequestTest : public RilIdentityTest, public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(IdentityRequestTest, AnswersAsTheDeviceIsSet) {
  const IdentityCase& c = GetParam();
  {
    std::lock_guard lock(g_answer.mutex);
    g_answer.code.reset();
  }
  // Stored in every case, so the data each answering row expects is whatever the SIM state holds
  // here.
  ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, kSimStateKey, u"Identity", u"001019876543210"), S_OK);
  if (c.setting != nullptr) {
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kRadioInterfaceKey, c.setting, c.value), S_OK);
  }
  HRIL radio = nullptr;
  ASSERT_EQ(RIL_Initialize(1, &Answer::OnResult, nullptr, 0x40000, 0, &radio), S_OK);
  const HRESULT id = RIL_GetUserIdentity(radio);
  // A positive id means the request was queued. The IdentityError row instead gets a non-positive
  // value, and no callback is awaited for it.
  EXPECT_EQ(id > 0, c.requested);
  if (c.requested) {
    ASSERT_TRUE(g_answer.Wait());
    std::lock_guard lock(g_answer.mutex);
    EXPECT_EQ(*g_answer.code, c.code);
    // The callback's command id must equal the id the request returned, which ties the answer to
    // this request.
    EXPECT_EQ(g_answer.commandId, id);
    EXPECT_EQ(g_answer.data, c.data);
    EXPECT_NE(g_answer.thread, std::this_thread::get_id());
  }
  RIL_Deinitialize(radio);
}

// With no setting stored, the identity answers OK. With IdentityDelayMs 30 it still answers, only
// later. IdentityResult makes the callback carry that error with no data. IdentityError fails the
// request itself.
INSTANTIATE_TEST_SUITE_P(
    Table, IdentityRequestTest,
    ::testing::Values(IdentityCase{"answers", nullptr, 0, true, RIL_RESULT_OK, "001019876543210"},
                      IdentityCase{"late", u"IdentityDelayMs", 30, true, RIL_RESULT_OK, "001019876543210"},
                      IdentityCase{"failing_result", u"IdentityResult", RIL_RESULT_ERROR, true, RIL_RESULT_ERROR, ""},
                      IdentityCase{"failing_request", u"IdentityError", 0x80004005u, false, 0, ""}),
    [](const auto& info) { return std::string(info.param.what); });

// A handle closed while its answer is still on the way hears nothing more,
// and the close does not wait for the answer's delay.
TEST_F(RilIdentityTest, ClosingDropsADelayedAnswer) {
  {
    std::lock_guard lock(g_answer.mutex);
    g_answer.code.reset();
  }
  // A 60000 ms delay keeps the answer pending far beyond the 30 s bound checked below, so only a
  // close that drops the pending answer can finish in time.
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kRadioInterfaceKey, u"IdentityDelayMs", 60000), S_OK);
  HRIL radio = nullptr;
  ASSERT_EQ(
      RIL_Initialize(
          1, &Answer::OnResult, nullptr, 0x40000, static_cast<DWORD>(reinterpret_cast<uintptr_t>(&g_answer)), &radio),
      S_OK);
  // The request must be queued, otherwise there is no pending answer for the close to drop.
  ASSERT_GT(RIL_GetUserIdentity(radio), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RIL_Deinitialize(radio), S_OK);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  std::lock_guard lock(g_answer.mutex);
  // Nothing may have reached the callback, either before the close or during it.
  EXPECT_FALSE(g_answer.code.has_value());
}

// One row of the library table: the name to load, whether the Absent setting is stored, which
// export the MissingExport setting names, and whether the load and the lookup of
// RIL_GetUserIdentity must succeed.
struct LibraryCase {
  const char* what;
  const char16_t* name;
  bool absent;
  const char16_t* missingExport;
  bool loads;
  bool findsIdentity;
};

class RilLibraryTest : public RilIdentityTest, public ::testing::WithParamInterface<LibraryCase> {};

TEST_P(RilLibraryTest, LoadsAndFindsAsTheDeviceIsSet) {
  const LibraryCase& c = GetParam();
  if (c.absent) {
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kRadioInterfaceKey, u"Absent", 1), S_OK);
  }
  if (c.missingExport != nullptr) {
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, kRadioInterfaceKey, u"MissingExport", c.missingExport), S_OK);
  }
  // The rows expect the name to match without regard to case, so RIL.DLL loads. No other name is
  // served, so tapi.dll does not load.
  const HMODULE module = LoadLibraryW(c.name);
  EXPECT_EQ(module != nullptr, c.loads);
  if (module == nullptr) return;
  // Compares addresses: finding RIL_GetUserIdentity means getting this program's own function. For
  // the missing_export row, the comparison must be false.
  EXPECT_EQ(GetProcAddressW(module, u"RIL_GetUserIdentity") == reinterpret_cast<void*>(&RIL_GetUserIdentity),
            c.findsIdentity);
  EXPECT_NE(GetProcAddressW(module, u"RIL_Initialize"), nullptr);
  // A name the library does not export looks up to null.
  EXPECT_EQ(GetProcAddressW(module, u"RIL_Other"), nullptr);
  EXPECT_TRUE(FreeLibrary(module));
  // The module was loaded once, so a second free must fail. Lookups through the freed handle must
  // then return null.
  EXPECT_FALSE(FreeLibrary(module));
  EXPECT_EQ(GetProcAddressW(module, u"RIL_Initialize"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RilLibraryTest,
    ::testing::Values(LibraryCase{"loads", u"ril.dll", false, nullptr, true, true},
                      LibraryCase{"any_case", u"RIL.DLL", false, nullptr, true, true},
                      LibraryCase{"other_name", u"tapi.dll", false, nullptr, false, false},
                      LibraryCase{"absent", u"ril.dll", true, nullptr, false, false},
                      LibraryCase{"missing_export", u"ril.dll", false, u"RIL_GetUserIdentity", true, false}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
