// The phone's published state: "Status" keeps the bits it is not told about,
// and a battery beyond full is refused.
#include "platform/phone/phone_state.h"

#include <gtest/gtest.h>

#include "platform/ce/registry/registry.h"
#include "tests/support/device_fixture.h"

namespace {

using PhoneStateTest = velora::testing::DeviceTest;

// 0xDEAD is preset so that a value missing from the registry shows as 0xDEAD. The result of the
// registry call is not checked.
DWORD Read(const char16_t* key, const char16_t* name) {
  DWORD value = 0xDEAD;
  RegistryGetDWORD(HKEY_LOCAL_MACHINE, key, name, &value);
  return value;
}

TEST_F(PhoneStateTest, StatusBitsAreSetAndClearedOneGroupAtATime) {
  // Each call sets or clears only the bits it is given. Roaming is set, then incoming and outgoing
  // are set, then incoming is cleared, which leaves roaming and outgoing.
  ASSERT_EQ(phone::SetStatusBits(phone::kStatusRoaming, true), S_OK);
  ASSERT_EQ(phone::SetStatusBits(phone::kStatusIncomingCall | phone::kStatusOutgoingCall, true), S_OK);
  ASSERT_EQ(phone::SetStatusBits(phone::kStatusIncomingCall, false), S_OK);
  EXPECT_EQ(Read(phone::kPhoneStateKey, phone::kStatusValue), phone::kStatusRoaming | phone::kStatusOutgoingCall);
}

TEST_F(PhoneStateTest, TheBatteryKeepsItsPercentInTheHighWord) {
  ASSERT_EQ(phone::SetBattery(100, true), S_OK);
  // 100 percent is 0x64, kept in the high word. The refused value 101 must leave the stored value
  // exactly as it was.
  EXPECT_EQ(Read(u"System\\State\\Battery", u"Main"), 0x00640002u);
  EXPECT_EQ(phone::SetBattery(101, false), E_INVALIDARG);
  EXPECT_EQ(Read(u"System\\State\\Battery", u"Main"), 0x00640002u);
}

TEST_F(PhoneStateTest, DataOnIsTheDisablingFlagCleared) {
  // Data switched off stores 1 in DataServicesDisabled, and switched on stores 0.
  ASSERT_EQ(phone::SetDataServices(false), S_OK);
  EXPECT_EQ(Read(phone::kPhoneStateKey, u"DataServicesDisabled"), 1u);
  ASSERT_EQ(phone::SetDataServices(true), S_OK);
  EXPECT_EQ(Read(phone::kPhoneStateKey, u"DataServicesDisabled"), 0u);
}

}  // namespace
