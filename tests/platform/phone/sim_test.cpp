/*
 * Tests the SIM calls against values under kSimStateKey on the device root. LockedState gives the
 * reported state, which is ready when nothing is stored. QueryError makes queries fail,
 * QueryErrorCount limits how many times they fail, and InitializeError makes SimInitialize fail. A
 * handle from SimInitialize is needed for queries and SimDeinitialize and is refused once closed.
 */
#include "platform/phone/sim.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ce/registry/registry.h"
#include "tests/support/device_fixture.h"

namespace {

using SimTest = velora::testing::DeviceTest;

void SetState(const char16_t* name, DWORD value) {
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSimStateKey, name, value), S_OK);
}

// arrange writes the registry before the handle is opened. On failure, the output is expected
// untouched at 0xDEAD.
struct QueryCase {
  const char* name;
  std::function<void()> arrange;
  HRESULT result;
  DWORD state;  // when the query succeeds
};

class SimQueryTest : public SimTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(SimQueryTest, AnswersWhatTheDeviceRootHolds) {
  GetParam().arrange();
  HSIM sim = nullptr;
  ASSERT_EQ(SimInitialize(0, nullptr, 0, &sim), S_OK);
  // Asked twice: an unlimited failure and the state both last.
  for (int ask = 0; ask < 2; ++ask) {
    DWORD state = 0xDEAD;
    EXPECT_EQ(SimGetPhoneLockedState(sim, &state), GetParam().result);
    // A failed query must not write the state it was given.
    EXPECT_EQ(state, SUCCEEDED(GetParam().result) ? GetParam().state : 0xDEAD);
  }
  EXPECT_EQ(SimDeinitialize(sim), S_OK);
}

INSTANTIATE_TEST_SUITE_P(
    States, SimQueryTest,
    ::testing::Values(
        QueryCase{"NothingStoredIsAReadyCard", [] {}, S_OK, SIM_LOCKEDSTATE_READY},
        QueryCase{"Unknown", [] { SetState(u"LockedState", SIM_LOCKEDSTATE_UNKNOWN); }, S_OK, SIM_LOCKEDSTATE_UNKNOWN},
        QueryCase{
            "LockedByPin", [] { SetState(u"LockedState", SIM_LOCKEDSTATE_SIM_PIN); }, S_OK, SIM_LOCKEDSTATE_SIM_PIN},
        QueryCase{"AnyOtherLock", [] { SetState(u"LockedState", 7); }, S_OK, 7},
        QueryCase{"NoCard",
                  [] {
                    // A stored QueryError wins over a stored lock state: the query fails with the
                    // card error.
                    SetState(u"LockedState", SIM_LOCKEDSTATE_SIM_PIN);
                    SetState(u"QueryError", static_cast<DWORD>(kSimErrorNoCard));
                  },
                  kSimErrorNoCard,
                  0},
        QueryCase{
            "NoRadio", [] { SetState(u"QueryError", static_cast<DWORD>(kSimErrorNoRadio)); }, kSimErrorNoRadio, 0},
        QueryCase{"SuccessCodeIsNoFailure",
                  [] { SetState(u"QueryError", static_cast<DWORD>(S_FALSE)); },
                  S_OK,
                  SIM_LOCKEDSTATE_READY},
        QueryCase{"StateOfTheWrongType",
                  [] { ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, kSimStateKey, u"LockedState", u"2"), S_OK); },
                  E_FAIL,
                  0},
        QueryCase{"ErrorOfTheWrongType",
                  [] { ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, kSimStateKey, u"QueryError", u"x"), S_OK); },
                  E_FAIL,
                  0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimTest, LimitedFailuresCountDownThenTheStateIsAnswered) {
  SetState(u"LockedState", SIM_LOCKEDSTATE_SIM_PIN);
  SetState(u"QueryError", static_cast<DWORD>(E_FAIL));
  // With a count of 2, the first two queries fail and the third answers the stored state. The
  // count is written back on each failure, ending at 0.
  SetState(u"QueryErrorCount", 2);
  HSIM sim = nullptr;
  ASSERT_EQ(SimInitialize(0, nullptr, 0, &sim), S_OK);
  DWORD state = 0;
  EXPECT_EQ(SimGetPhoneLockedState(sim, &state), E_FAIL);
  EXPECT_EQ(SimGetPhoneLockedState(sim, &state), E_FAIL);
  EXPECT_EQ(SimGetPhoneLockedState(sim, &state), S_OK);
  EXPECT_EQ(state, SIM_LOCKEDSTATE_SIM_PIN);
  DWORD remaining = 99;
  ASSERT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kSimStateKey, u"QueryErrorCount", &remaining), S_OK);
  EXPECT_EQ(remaining, 0u);
  SimDeinitialize(sim);
}

// The state is read at each query, not when the handle is opened.
TEST_F(SimTest, StateChangedWhileOpenIsSeenAtTheNextQuery) {
  HSIM sim = nullptr;
  ASSERT_EQ(SimInitialize(0, nullptr, 0, &sim), S_OK);
  DWORD state = 0;
  ASSERT_EQ(SimGetPhoneLockedState(sim, &state), S_OK);
  EXPECT_EQ(state, SIM_LOCKEDSTATE_READY);
  SetState(u"LockedState", SIM_LOCKEDSTATE_SIM_PIN);
  ASSERT_EQ(SimGetPhoneLockedState(sim, &state), S_OK);
  EXPECT_EQ(state, SIM_LOCKEDSTATE_SIM_PIN);
  SimDeinitialize(sim);
}

// A failed initialisation leaves the output handle null.
TEST_F(SimTest, InitialisationFailsAsTheDeviceRootSays) {
  SetState(u"InitializeError", static_cast<DWORD>(E_OUTOFMEMORY));
  HSIM sim = nullptr;
  EXPECT_EQ(SimInitialize(0, nullptr, 0, &sim), E_OUTOFMEMORY);
  EXPECT_EQ(sim, nullptr);
}

// A handle is not handed out again after it is closed. Its old value, and a null handle, are
// refused with E_INVALIDARG, while a null output pointer gives E_POINTER.
TEST_F(SimTest, HandlesAreCheckedAndNeverReused) {
  HSIM first = nullptr, second = nullptr;
  ASSERT_EQ(SimInitialize(0, nullptr, 0, &first), S_OK);
  ASSERT_EQ(SimDeinitialize(first), S_OK);
  ASSERT_EQ(SimInitialize(0, nullptr, 0, &second), S_OK);
  EXPECT_NE(first, second);

  DWORD state = 0;
  EXPECT_EQ(SimGetPhoneLockedState(first, &state), E_INVALIDARG);
  EXPECT_EQ(SimGetPhoneLockedState(nullptr, &state), E_INVALIDARG);
  EXPECT_EQ(SimGetPhoneLockedState(second, nullptr), E_POINTER);
  EXPECT_EQ(SimDeinitialize(first), E_INVALIDARG);
  EXPECT_EQ(SimInitialize(0, nullptr, 0, nullptr), E_POINTER);
  EXPECT_EQ(SimDeinitialize(second), S_OK);
}

}  // namespace
