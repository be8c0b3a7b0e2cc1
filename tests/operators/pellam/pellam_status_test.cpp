// The Pellam edition's settings: each read from its own key and converted,
// the writable ones written as 32 bits, the others never written.
#include "operators/pellam/pellam_status.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/dispatch/ui_thread.h"
#include "platform/nuvex/debug.h"
#include "tests/services/machine_status/machine_status_fixture.h"

namespace {

using Velora::Operators::Pellam::ClockTypes;
using Velora::Operators::Pellam::PellamStatus;

// The same path is read under HKEY_CURRENT_USER for the clock, position and push settings, and
// under HKEY_LOCAL_MACHINE for the program paths and arguments, as the key test below shows.
constexpr char16_t kKey[] = u"Software\\Zeq\\Velora\\Pellam";

// Returns nullopt for any result other than S_OK, so a missing value is not mistaken for a stored
// 0.
std::optional<DWORD> StoredDword(HKEY root, const char16_t* name) {
  DWORD value = 0;
  if (RegistryGetDWORD(root, kKey, name, &value) != S_OK) return std::nullopt;
  return value;
}

// The engine's assertion reports made while it lives.
class AssertionReports {
 public:
  AssertionReports()
      : id_(nuvex::Debug::OnTrace.Connect([this](std::u16string_view text) { texts_.emplace_back(text); })) {}
  ~AssertionReports() { nuvex::Debug::OnTrace.Disconnect(id_); }
  const std::vector<std::u16string>& texts() const { return texts_; }

 private:
  std::vector<std::u16string> texts_;
  // Declared after texts_, so texts_ is already built when Connect runs and any trace heard from
  // then on has somewhere to go.
  int id_;
};

class PellamStatusTest : public velora::testing::MachineStatusTest {};

TEST_F(PellamStatusTest, ClockTypeReadsTheStoredClockAndAnyUnknownNumberAsAnalog) {
  const struct {
    std::optional<DWORD> stored;
    ClockTypes::Value expected;
  } cases[] = {
      {std::nullopt, ClockTypes::Analog},
      {0, ClockTypes::Analog},
      {1, ClockTypes::Digital},
      {2, ClockTypes::None},
      {3, ClockTypes::Analog},
      {7, ClockTypes::Analog},
      {0xFFFFFFFF, ClockTypes::Analog},
  };
  // One status object serves every case: reads are not cached, so each GetValue sees the value
  // just stored.
  PellamStatus status;
  for (const auto& [stored, expected] : cases) {
    // Absent comes first, before anything is stored.
    if (stored) {
      ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"ClockType", *stored), S_OK);
    }
    EXPECT_EQ(status.ClockType.GetValue(), expected) << (stored ? *stored : -1);
  }
}

TEST_F(PellamStatusTest, APositionReadsAndWritesItsThirtyTwoBitsAsASignedNumber) {
  PellamStatus status;
  const struct {
    const char16_t* name;
    PellamStatus::Position* property;
  } positions[] = {
      {u"AnalogXPosition", &status.AnalogXPosition},
      {u"AnalogYPosition", &status.AnalogYPosition},
      {u"DigitalXPosition", &status.DigitalXPosition},
      {u"DigitalYPosition", &status.DigitalYPosition},
  };
  for (const auto& [name, property] : positions) {
    const std::u16string label(name);
    // Each position starts absent and reads 0.
    EXPECT_EQ(property->GetValue(), 0) << "absent";
    // 0xFFFFFFF6 reads as -10 and 0x80000000 as INT32_MIN because the 32 bits are taken as a
    // signed number; SetValue writes the same bits back, so -10 is stored as 0xFFFFFFF6.
    ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kKey, name, 0xFFFFFFF6), S_OK);
    EXPECT_EQ(property->GetValue(), -10);
    ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kKey, name, 0x80000000), S_OK);
    EXPECT_EQ(property->GetValue(), INT32_MIN);
    EXPECT_TRUE(property->SetValue(-10));
    EXPECT_EQ(StoredDword(HKEY_CURRENT_USER, name), 0xFFFFFFF6u);
    EXPECT_TRUE(property->SetValue(640));
    EXPECT_EQ(StoredDword(HKEY_CURRENT_USER, name), 640u);
  }
}

// Each of the three SetValue calls returns false and raises one report quoting the setter check,
// three in all; the stored ClockType and SearchPath are unchanged, and RecentEventsArguments is
// still absent.
TEST_F(PellamStatusTest, TheClockTypeAndTheProgramSettingsAreNeverWrittenAndTheAttemptIsReported) {
  PellamStatus status;
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"ClockType", 1), S_OK);
  ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, kKey, u"SearchPath", u"\\Windows\\search.exe"), S_OK);
  {
    AssertionReports reports;
    EXPECT_FALSE(status.ClockType.SetValue(ClockTypes::None));
    EXPECT_FALSE(status.SearchPath.SetValue(Velora::string(u"\\Windows\\other.exe")));
    EXPECT_FALSE(status.RecentEventsArguments.SetValue(Velora::string(u"-x")));
    ASSERT_EQ(reports.texts().size(), 3u);
    for (const std::u16string& text : reports.texts()) {
      EXPECT_NE(text.find(u"_unconverter != NULL || _setter != NULL"), std::u16string::npos);
    }
  }
  EXPECT_EQ(StoredDword(HKEY_CURRENT_USER, u"ClockType"), 1u);
  EXPECT_EQ(status.SearchPath.GetValue(), Velora::string(u"\\Windows\\search.exe"));
  EXPECT_FALSE(status.RecentEventsArguments.GetExists());
}

TEST_F(PellamStatusTest, EachSettingIsReadFromItsOwnKeyOnly) {
  // Every setting stored under the other key, where it must not be seen.
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, u"ClockType", 1), S_OK);
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, u"AnalogXPosition", 5), S_OK);
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, u"RunPush", 1), S_OK);
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, u"PushOffer", 1), S_OK);
  ASSERT_EQ(RegistrySetString(HKEY_CURRENT_USER, kKey, u"CallPlanPath", u"\\user.exe"), S_OK);
  PellamStatus status;
  // Each HKEY_LOCAL_MACHINE value is ignored and the HKEY_CURRENT_USER path is not seen, so the
  // settings read their defaults: Analog, 0 and an empty, absent path.
  EXPECT_EQ(status.ClockType.GetValue(), ClockTypes::Analog);
  EXPECT_FALSE(status.ClockType.GetExists());
  EXPECT_EQ(status.AnalogXPosition.GetValue(), 0);
  EXPECT_EQ(status.RunPush.GetValue(), 0u);
  EXPECT_EQ(status.PushOffer.GetValue(), 0u);
  EXPECT_FALSE(status.CallPlanPath.GetExists());
  EXPECT_EQ(status.CallPlanPath.GetValue(), Velora::string(u""));
}

TEST_F(PellamStatusTest, EveryProgramSettingReadsItsMachineValueAndEmptyWithoutTheKey) {
  PellamStatus status;
  // texts and names are parallel arrays: the i-th name is the value the i-th setting reads.
  PellamStatus::Text* const texts[] = {
      &status.CallPlanPath,
      &status.CallPlanArguments,
      &status.DeviceStatusPath,
      &status.DeviceStatusArguments,
      &status.HomeSettingsPath,
      &status.HomeSettingsArguments,
      &status.SearchPath,
      &status.SearchArguments,
      &status.RecentEventsPath,
      &status.RecentEventsArguments,
  };
  const char16_t* const names[] = {
      u"CallPlanPath",
      u"CallPlanArguments",
      u"DeviceStatusPath",
      u"DeviceStatusArguments",
      u"HomeSettingsPath",
      u"HomeSettingsArguments",
      u"SearchPath",
      u"SearchArguments",
      u"RecentEventsPath",
      u"RecentEventsArguments",
  };
  // Before anything is stored, every program setting reads empty and reports that it does not
  // exist.
  for (PellamStatus::Text* text : texts) {
    EXPECT_EQ(text->GetValue(), Velora::string(u""));
    EXPECT_FALSE(text->GetExists());
  }
  for (size_t i = 0; i < std::size(names); ++i) {
    // Each value carries its own name, so a setting that read another setting's value would fail
    // the check.
    const std::u16string stored = std::u16string(u"text of ") + names[i];
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, kKey, names[i], stored.c_str()), S_OK);
  }
  for (size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(texts[i]->GetValue(), Velora::string((std::u16string(u"text of ") + names[i]).c_str())) << i;
    EXPECT_TRUE(texts[i]->GetExists()) << i;
  }
}

TEST_F(PellamStatusTest, TheReadsAreNeverCached) {
  PellamStatus status;
  // Two writes with no other call in between; each read returns the latest value, 3 and then 4.
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"PushOffer", 3), S_OK);
  EXPECT_EQ(status.PushOffer.GetValue(), 3u);
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"PushOffer", 4), S_OK);
  EXPECT_EQ(status.PushOffer.GetValue(), 4u);
}

TEST_F(PellamStatusTest, AListenerOfRunPushHearsAnotherWriterOnTheUiThread) {
  PellamStatus status;
  std::vector<unsigned int> heard;
  // Starts true and is ANDed on every call, so a single notification off the UI thread leaves it
  // false.
  bool onUiThread = true;
  struct Listener {
    PellamStatus* status;
    std::vector<unsigned int>* heard;
    bool* onUiThread;
    void OnChanged() {
      heard->push_back(status->RunPush.GetValue());
      *onUiThread = *onUiThread && OnUiThread();
    }
  } listener{&status, &heard, &onUiThread};
  status.RunPush.OnValueChanged.Connect(&listener, &Listener::OnChanged);
  // The write comes from another thread, yet the listener must still run on the UI thread.
  std::thread writer([] { RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"RunPush", 1); });
  writer.join();
  // Waits for the change reports raised so far, then pumps until the listener has run; exactly one
  // notification, with the value 1, is expected.
  WaitForReportsSoFar();
  while (heard.empty()) Pump(1);
  EXPECT_EQ(heard, std::vector<unsigned int>{1});
  EXPECT_TRUE(onUiThread);
  // Disconnects before listener goes out of scope, since the signal was given its address.
  status.RunPush.OnValueChanged.Disconnect(&listener, &Listener::OnChanged);
}

}  // namespace
