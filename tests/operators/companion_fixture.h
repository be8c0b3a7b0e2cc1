// An operator edition's test on its own device: its UI thread and
// dispatcher, the fake operator libraries put on the device by
// `velora-device companion add` as a user would, their settings, and the
// journal lines they wrote.
#pragma once

#include <string>
#include <vector>

#include "platform/ce/files/journal.h"
#include "platform/ce/registry/registry.h"
#include "tests/services/machine_status/machine_status_fixture.h"
#include "tests/support/process.h"

namespace velora::testing {

class CompanionTest : public MachineStatusTest {
 protected:
  void DeviceTool(const std::vector<std::string>& words) {
    const ProcessResult result = RunProgram(DeviceToolCommand(device_.path(), words));
    ASSERT_EQ(result.exitCode, 0) << result.err;
  }
  void AddCompanion(const std::string& name) { DeviceTool({"companion", "add", name}); }

  static void SetNumber(const char16_t* key, const char16_t* name, DWORD value) {
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, key, name, value), S_OK);
  }
  static void SetText(const char16_t* key, const char16_t* name, const char16_t* text) {
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, key, name, text), S_OK);
  }

  // The journal's lines that begin with `prefix`, oldest first.
  static std::vector<std::string> Journal(const std::string& prefix) {
    std::vector<std::string> lines;
    for (const std::string& line : ce::ReadJournalLines().value_or(std::vector<std::string>{})) {
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
  }
};

}  // namespace velora::testing
