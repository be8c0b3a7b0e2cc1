// The wireless manager on the device root: its radios, flight mode and
// Bluetooth, and what the phone publishes of them.
#include "platform/phone/wireless.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ce/files/device_root.h"
#include "platform/ce/registry/registry.h"
#include "platform/phone/phone_state.h"
#include "tests/support/device_fixture.h"
#include "tests/support/read_only_view.h"

namespace {

// The name used for the Wi-Fi radio in the link test.
constexpr char16_t kWifiName[] = u"{98C5250D-C29A-4985-AE5F-AFE5367E5006}\\TNETWLN1";

class WirelessTest : public velora::testing::DeviceTest {
 protected:
  // Each radio is a subkey under kWirelessKey holding Name, Type and State.
  static void AddRadio(const std::u16string& key, const char16_t* name, DWORD type, DWORD state) {
    const std::u16string path = std::u16string(kWirelessKey) + u"\\" + key;
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, path.c_str(), u"Name", name), S_OK);
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, path.c_str(), u"Type", type), S_OK);
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, path.c_str(), u"State", state), S_OK);
  }
  static DWORD Read(const char16_t* key, const char16_t* name) {
    DWORD value = 0xDEAD;
    RegistryGetDWORD(HKEY_LOCAL_MACHINE, key, name, &value);
    return value;
  }
  // name=state of each radio, in list order.
  static std::string States() {
    RDD* list = nullptr;
    EXPECT_EQ(GetWirelessDevices(&list, 0), S_OK);
    std::string states;
    for (const RDD* radio = list; radio != nullptr; radio = radio->pNext) {
      states += std::string(radio->pszDeviceName,
                            radio->pszDeviceName + std::char_traits<char16_t>::length(radio->pszDeviceName)) +
                "=" + std::to_string(radio->dwState) + " ";
    }
    FreeDeviceList(list);
    return states;
  }
  // Builds a radio record with only its name set, from a writable copy of at most 63 units, and
  // switches that radio to the given state.
  static HRESULT Switch(const char16_t* name, DWORD state) {
    char16_t copy[64] = {};
    std::char_traits<char16_t>::copy(copy, name, std::char_traits<char16_t>::length(name));
    RDD radio{copy, nullptr, 0, 0, 0, nullptr};
    return ChangeRadioState(&radio, state, 1);
  }
};

TEST_F(WirelessTest, FlightModeSwitchesEveryRadioOffAndRestoresOnlyThoseThatWereOn) {
  AddRadio(u"1", u"Cell", RADIO_DEVICE_PHONE, 1);
  AddRadio(u"2", u"Wlan", RADIO_DEVICE_WIFI, 1);
  AddRadio(u"3", u"Spare", RADIO_DEVICE_WIFI, 0);
  // Wlan is connected before flight mode, so its published WiFi value can be checked across it.
  ASSERT_EQ(SetWifiConnected(u"Wlan", true), S_OK);

  // Flight mode switches every radio off and sets the radio-off status bit. It also zeroes the
  // published WiFi value and the power state's Wireless value.
  ASSERT_EQ(SetWirelessState(0), S_OK);
  DWORD allowed = 7;
  ASSERT_EQ(GetWirelessState(&allowed), S_OK);
  EXPECT_EQ(allowed, 0u);
  EXPECT_EQ(States(), "Cell=0 Wlan=0 Spare=0 ");
  EXPECT_EQ(Read(phone::kPhoneStateKey, u"Status") & phone::kStatusRadioOff, phone::kStatusRadioOff);
  EXPECT_EQ(Read(phone::kHardwareStateKey, u"WiFi"), 0u);
  EXPECT_EQ(Read(u"System\\CurrentControlSet\\Control\\Power\\State", u"Wireless"), 0u);

  // Leaving flight mode switches back on only Cell and Wlan, which were on before; Spare stays
  // off. WiFi is published as on without the connected bit.
  ASSERT_EQ(SetWirelessState(1), S_OK);
  ASSERT_EQ(GetWirelessState(&allowed), S_OK);
  EXPECT_EQ(allowed, 1u);
  EXPECT_EQ(States(), "Cell=1 Wlan=1 Spare=0 ");
  EXPECT_EQ(Read(phone::kPhoneStateKey, u"Status") & phone::kStatusRadioOff, 0u);
  EXPECT_EQ(Read(phone::kHardwareStateKey, u"WiFi"), phone::kWifiOn);
  EXPECT_EQ(Read(u"System\\CurrentControlSet\\Control\\Power\\State", u"Wireless"), 1u);
}

// A radio the user switches on during flight mode stays on when flight mode ends and is not
// toggled again.
TEST_F(WirelessTest, ARadioSwitchedOnByHandInFlightModeIsNotSwitchedAgainOnLeaving) {
  AddRadio(u"1", u"Cell", RADIO_DEVICE_PHONE, 0);
  ASSERT_EQ(SetWirelessState(0), S_OK);
  ASSERT_EQ(Switch(u"Cell", 1), S_OK);
  ASSERT_EQ(SetWirelessState(1), S_OK);
  EXPECT_EQ(States(), "Cell=1 ");
}

TEST_F(WirelessTest, AWifiLinkShowsOnlyWhileTheAdapterIsOn) {
  AddRadio(u"1", kWifiName, RADIO_DEVICE_WIFI, 0);
  // A link cannot be reported while the adapter is off. Switching the adapter off clears the whole
  // published value, and switching it on again shows only kWifiOn.
  EXPECT_EQ(SetWifiConnected(kWifiName, true), E_FAIL);
  ASSERT_EQ(Switch(kWifiName, 1), S_OK);
  ASSERT_EQ(SetWifiConnected(kWifiName, true), S_OK);
  EXPECT_EQ(Read(phone::kHardwareStateKey, u"WiFi"), phone::kWifiOn | phone::kWifiConnected);
  ASSERT_EQ(Switch(kWifiName, 0), S_OK);
  EXPECT_EQ(Read(phone::kHardwareStateKey, u"WiFi"), 0u);
  ASSERT_EQ(Switch(kWifiName, 1), S_OK);
  EXPECT_EQ(Read(phone::kHardwareStateKey, u"WiFi"), phone::kWifiOn);
}

TEST_F(WirelessTest, SwitchesRefuseWhatIsNotThere) {
  AddRadio(u"1", u"Cell", RADIO_DEVICE_PHONE, 1);
  // An unknown name gives the file-not-found result. A state of 2 is refused by both switches. The
  // list must be unchanged afterwards.
  EXPECT_EQ(Switch(u"Other", 0), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(Switch(u"Cell", 2), E_INVALIDARG);
  EXPECT_EQ(SetWifiConnected(u"Cell", true), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(SetWirelessState(2), E_INVALIDARG);
  EXPECT_EQ(States(), "Cell=1 ");
}

TEST_F(WirelessTest, NoRadiosIsAnEmptyList) {
  // Preset to a non-null value to prove the call writes null for an empty list.
  RDD* list = reinterpret_cast<RDD*>(1);
  ASSERT_EQ(GetWirelessDevices(&list, 0), S_OK);
  EXPECT_EQ(list, nullptr);
  DWORD allowed = 0;
  ASSERT_EQ(GetWirelessState(&allowed), S_OK);
  // With no radios, wireless is reported as allowed.
  EXPECT_EQ(allowed, 1u);
}

// A mode the registry cannot keep is refused with the registry's error, and
// the published mode stays as it was.
TEST_F(WirelessTest, ABluetoothModeOnAReadOnlyRootSaysItIsWriteProtected) {
  ASSERT_EQ(BthSetMode(BTH_CONNECTABLE), ERROR_SUCCESS);
  // The device root is viewed through a read-only mount. The test is skipped where no such mount
  // can be made, and the root is pointed back at the writable directory at the end.
  const velora::testing::ReadOnlyView view(device_.path());
  if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
  ce::SetDeviceRoot(view.path());
  EXPECT_EQ(BthSetMode(BTH_DISCOVERABLE), ERROR_WRITE_PROTECT);
  // The published value stays 0x9, from the connectable mode set before the root became read-only.
  EXPECT_EQ(Read(phone::kHardwareStateKey, u"Bluetooth"), 0x9u);
  ce::SetDeviceRoot(device_.path());
}

struct BluetoothCase {
  DWORD mode;
  // published is the value read back; 0xDEAD, Read's preset, means nothing was stored.
  int result;
  DWORD published;
};

class BluetoothTest : public WirelessTest, public ::testing::WithParamInterface<BluetoothCase> {};

TEST_P(BluetoothTest, ModesArePublishedWithThePresentBit) {
  EXPECT_EQ(BthSetMode(GetParam().mode), GetParam().result);
  EXPECT_EQ(Read(phone::kHardwareStateKey, u"Bluetooth"), GetParam().published);
}

// The present bit 0x8 is combined with each mode: off gives 0x8, connectable 0x9 and discoverable
// 0xB. Mode 3 is refused and nothing is published.
INSTANTIATE_TEST_SUITE_P(Modes, BluetoothTest,
                         ::testing::Values(BluetoothCase{BTH_POWER_OFF, ERROR_SUCCESS, 0x8},
                                           BluetoothCase{BTH_CONNECTABLE, ERROR_SUCCESS, 0x9},
                                           BluetoothCase{BTH_DISCOVERABLE, ERROR_SUCCESS, 0xB},
                                           BluetoothCase{3, ERROR_INVALID_PARAMETER, 0xDEAD}));

}  // namespace
