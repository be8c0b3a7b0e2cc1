// velora-device as the phone around the shell: what its phone and clock
// commands change, read back through the machine-status properties by its
// status command, each a separate process on a device made from the sample.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/device_fixture.h"
#include "tests/support/process.h"
#include "tests/support/test_deadline.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProcessResult;
using velora::testing::RunProgram;
using namespace std::chrono_literals;

class PhoneStatusTest : public velora::testing::DeviceTest {
 protected:
  // Every test starts from a device that `init` made, so values read back are from the sample
  // unless a command changes them.
  void SetUp() override {
    const ProcessResult init = Run({"init"});
    ASSERT_EQ(init.exitCode, 0) << init.err;
  }

  std::vector<std::string> Command(std::vector<std::string> words) {
    // A root of its own below the test's: init wants an empty one.
    return velora::testing::DeviceToolCommand(device_.path() / "phone", std::move(words));
  }
  // Returns the result whatever the exit code.
  ProcessResult Run(std::vector<std::string> words) { return RunProgram(Command(std::move(words))); }
  // Runs a phone command, then prints the named properties.
  std::string After(const std::vector<std::vector<std::string>>& commands, std::vector<std::string> names) {
    for (const auto& command : commands) {
      const ProcessResult result = Run(command);
      EXPECT_EQ(result.exitCode, 0) << result.err;
    }
    names.insert(names.begin(), "status");
    const ProcessResult shown = Run(names);
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    return shown.out;
  }
};

TEST_F(PhoneStatusTest, AWatchPrintsTheValueAnotherProcessSets) {
  // `--count 1` ends the watch after one report; the timeout keeps it from outliving the test
  // deadline.
  ChildProcess watch(Command(
      {"status", "watch", "SignalStrength", "--count", "1", "--timeout", velora::testing::TestDeadlineSeconds()}));
  // The watch may not be subscribed yet when a write lands: write until it
  // has heard one (every write is reported, an equal one too).
  const auto deadline = std::chrono::steady_clock::now() + velora::testing::TestDeadline();
  while (watch.Running() && std::chrono::steady_clock::now() < deadline) {
    // Each pass starts a new process that writes the same value, which is why the watch prints 17
    // only once.
    ASSERT_EQ(Run({"phone", "signal", "17"}).exitCode, 0);
  }
  const ProcessResult result = watch.Wait();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "SignalStrength\t17\n");
}

TEST_F(PhoneStatusTest, FlightModeSwitchesTheRadiosOffAndBack) {
  const std::vector<std::string> radios = {"FlightModeOff", "PhoneRadioOn", "WifiOn", "WifiConnected"};
  // The sample device starts with all four on.
  EXPECT_EQ(After({}, radios), "FlightModeOff\ttrue\nPhoneRadioOn\ttrue\nWifiOn\ttrue\nWifiConnected\ttrue\n");
  EXPECT_EQ(After({{"phone", "flightmode", "on"}}, radios),
            "FlightModeOff\tfalse\nPhoneRadioOn\tfalse\nWifiOn\tfalse\nWifiConnected\tfalse\n");
  // Turning flight mode off brings back three of them, but WifiConnected stays false.
  EXPECT_EQ(After({{"phone", "flightmode", "off"}}, radios),
            "FlightModeOff\ttrue\nPhoneRadioOn\ttrue\nWifiOn\ttrue\nWifiConnected\tfalse\n");
}

struct PhoneCase {
  // Used as the test name's suffix by the instantiation's lambda.
  const char* what;
  std::vector<std::vector<std::string>> commands;
  std::vector<std::string> names;
  std::string expected;
};

class PhoneCommandTest : public PhoneStatusTest, public ::testing::WithParamInterface<PhoneCase> {};

TEST_P(PhoneCommandTest, ShowsInTheStatus) {
  EXPECT_EQ(After(GetParam().commands, GetParam().names), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PhoneCommandTest,
    ::testing::Values(
        PhoneCase{"vibrate", {{"phone", "sound", "vibrate"}}, {"RingMode"}, "RingMode\tVibrate\n"},
        PhoneCase{"silent", {{"phone", "sound", "none"}}, {"RingMode"}, "RingMode\tSilent\n"},
        PhoneCase{"ringtone",
                  {{"phone", "ringtone", "\\My Documents\\Tone.mp3"}},
                  {"CurrentRingtonePath"},
                  "CurrentRingtonePath\t\\My Documents\\Tone.mp3\n"},
        PhoneCase{"network", {{"phone", "network", "EDGE"}}, {"AvailableNetwork"}, "AvailableNetwork\tEDGE\n"},
        PhoneCase{"data_off", {{"phone", "data", "off"}}, {"DataRadioOn"}, "DataRadioOn\tfalse\n"},
        PhoneCase{"roaming_and_no_service",
                  {{"phone", "roaming", "on"}, {"phone", "service", "off"}},
                  {"RoamingStatus", "NoServiceStatus", "PhoneRadioOn"},
                  "RoamingStatus\ttrue\nNoServiceStatus\ttrue\nPhoneRadioOn\ttrue\n"},
        PhoneCase{"incoming_then_outgoing",
                  {{"phone", "call", "incoming"}, {"phone", "call", "outgoing"}},
                  {"IncomingCallRequest", "OutgoingCallRequest"},
                  "IncomingCallRequest\tfalse\nOutgoingCallRequest\ttrue\n"},
        PhoneCase{"battery",
                  {{"phone", "battery", "40", "charging"}},
                  {"BatteryLife", "BatteryCharging"},
                  "BatteryLife\t40\nBatteryCharging\ttrue\n"},
        PhoneCase{"cell_off", {{"phone", "cell", "off"}}, {"PhoneRadioOn"}, "PhoneRadioOn\tfalse\n"},
        PhoneCase{"wifi_on_unconnected",
                  {{"phone", "wifi", "off"}, {"phone", "wifi", "on"}},
                  {"WifiOn", "WifiConnected"},
                  "WifiOn\ttrue\nWifiConnected\tfalse\n"},
        PhoneCase{"bluetooth",
                  {{"phone", "bluetooth", "discoverable"}},
                  {"BluetoothPresent", "BluetoothStatus"},
                  "BluetoothPresent\ttrue\nBluetoothStatus\tDiscoverable\n"},
        PhoneCase{"alarm",
                  {{"phone", "alarm", "2", "06:15", "sat,sun"}},
                  {"AlarmOn_2", "AlarmTime_2", "AlarmDays_2"},
                  "AlarmOn_2\ttrue\nAlarmTime_2\t0000-00-00 06:15:00\nAlarmDays_2\t96\n"},
        PhoneCase{"alarm_off", {{"phone", "alarm", "0", "off"}}, {"AlarmOn_0"}, "AlarmOn_0\tfalse\n"},
        PhoneCase{"appointment",
                  {{"phone", "appointment", "current", "Lunch", "2027-03-01T12:00", "2027-03-01T13:30", "away"}},
                  {"CurrentAppointmentSubject",
                   "CurrentAppointmentStartTime",
                   "CurrentAppointmentEndTime",
                   "CurrentAppointmentBusyStatus"},
                  "CurrentAppointmentSubject\tLunch\nCurrentAppointmentStartTime\t2027-03-01 12:00:00\n"
                  "CurrentAppointmentEndTime\t2027-03-01 13:30:00\nCurrentAppointmentBusyStatus\tOutOfOffice\n"},
        PhoneCase{"appointment_cleared",
                  {{"phone", "appointment", "next", "clear"}},
                  {"NextAppointmentSubject"},
                  "NextAppointmentSubject\t\n"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(PhoneStatusTest, TheClockSetByOneProgramIsEveryProgramsClock) {
  ASSERT_EQ(Run({"clock", "set", "2030-07-01T08:00"}).exitCode, 0);
  // The clock runs on: a read may come a second or so later.
  EXPECT_EQ(Run({"clock", "show"}).out.substr(0, 17), "2030-07-01 08:00:");
  // 29 characters is `CurrentTime<TAB>` (12) plus the same 17.
  EXPECT_EQ(After({}, {"CurrentTime"}).substr(0, 29), "CurrentTime\t2030-07-01 08:00:");
}

TEST_F(PhoneStatusTest, AReadOnlyPropertyRefusesAndAWritableOneWrites) {
  const ProcessResult refused = Run({"status", "set", "BatteryLife", "5"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "velora-device: BatteryLife is read-only\n");
  // The refused write left the registry value that `init` set.
  EXPECT_EQ(Run({"reg", "get", "HKLM", "System\\State\\Battery", "Main"}).out, "5570560\n");

  EXPECT_EQ(Run({"status", "set", "MissedCalls", "0"}).exitCode, 0);
  EXPECT_EQ(Run({"reg", "get", "HKCU", "System\\State\\Phone", "Missed Call Count"}).out, "0\n");
  // The four comma-separated parts are stored as a single number in the registry.
  EXPECT_EQ(Run({"status", "set", "FadeColor", "1,2,3,4"}).exitCode, 0);
  EXPECT_EQ(Run({"reg", "get", "HKCU", "Software\\Zeq\\Velora", "FadeColor"}).out, "67174915\n");
}

// One write reaches two registry values and the journal, while the status reads back 49, not the
// 50 that was written.
TEST_F(PhoneStatusTest, SettingTheSystemVolumeReachesTheSpeakerAndTheShellsSavedLevel) {
  ASSERT_EQ(Run({"status", "set", "SystemVolume", "50"}).exitCode, 0);
  EXPECT_EQ(Run({"reg", "get", "HKCU", "ControlPanel\\Volume", "Volume"}).out, "2147450879\n");
  EXPECT_EQ(Run({"reg", "get", "HKCU", "ControlPanel\\Notifications\\ShellOverrides", "SavedVolume"}).out,
            "2004318071\n");
  const std::string journal = Run({"journal"}).out;
  EXPECT_NE(journal.find("sound volume 7FFF7FFF\n"), std::string::npos) << journal;
  EXPECT_EQ(After({}, {"SystemVolume"}), "SystemVolume\t49\n");
}

TEST_F(PhoneStatusTest, AWriteTheServiceRefusesExitsWithItsText) {
  ASSERT_EQ(Run({"phone", "sound", "vibrate"}).exitCode, 0);
  // The value passes the tool's word check but is refused by the service, so the exit is 1 and its
  // text is printed.
  const ProcessResult refused = Run({"status", "set", "RingMode", "None"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "velora-device: Unexpected RingModeType value\n");
  // The earlier vibrate setting stays.
  EXPECT_EQ(After({}, {"RingMode"}), "RingMode\tVibrate\n");
}

struct RefusalCase {
  // Expected exit code: 2 for words the tool refuses, 1 for a write the service refuses.
  std::vector<std::string> words;
  int exitCode;
};

class RefusedWordsTest : public PhoneStatusTest, public ::testing::WithParamInterface<RefusalCase> {};

// Every property but the running clock.
std::string StatusWithoutTheClock(const std::string& status) {
  const size_t clock = status.find("CurrentTime\t");
  return status.substr(0, clock) + status.substr(status.find('\n', clock) + 1);
}

TEST_P(RefusedWordsTest, ChangeNothing) {
  // The whole status before and after must match, so a refused command may change no property.
  const std::string before = StatusWithoutTheClock(Run({"status"}).out);
  EXPECT_EQ(Run(GetParam().words).exitCode, GetParam().exitCode);
  EXPECT_EQ(StatusWithoutTheClock(Run({"status"}).out), before);
}

INSTANTIATE_TEST_SUITE_P(
    Words, RefusedWordsTest,
    ::testing::Values(
        RefusalCase{{"status", "set", "MissedCalls", "-1"}, 2}, RefusalCase{{"status", "set", "FadeColor", "1,2,3"}, 2},
        RefusalCase{{"status", "set", "RingMode", "Loud"}, 2}, RefusalCase{{"status", "set", "RingMode", "None"}, 1},
        RefusalCase{{"status", "set", "RingMode", "0"}, 1}, RefusalCase{{"status", "Volume"}, 2},
        RefusalCase{{"phone", "signal", "strong"}, 2}, RefusalCase{{"phone", "network", "LTE"}, 2},
        RefusalCase{{"phone", "battery", "101"}, 2}, RefusalCase{{"phone", "alarm", "3", "07:00", "mon"}, 2},
        RefusalCase{{"phone", "alarm", "0", "24:00", "mon"}, 2},
        RefusalCase{{"phone", "alarm", "0", "07:00", "monday"}, 2},
        RefusalCase{{"phone", "appointment", "later", "x", "2027-01-01T00:00", "2027-01-01T01:00"}, 2},
        RefusalCase{{"clock", "set", "2027-02-30T00:00"}, 2}));

TEST_F(PhoneStatusTest, AWatchWithNothingToHearTimesOut) {
  // Nothing writes `SMSUnread`, so the one-second watch ends with exit 1, no output and the
  // timeout message.
  const ProcessResult result = Run({"status", "watch", "SMSUnread", "--timeout", "1"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "velora-device: timed out watching SMSUnread\n");
}

}  // namespace
