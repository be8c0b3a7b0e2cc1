// A Lua state with "machine_status_svc" opened, on a fresh device root with
// the test's own UI thread, and velora-device on the same root to change the
// phone from another process.
#pragma once

#include <string>
#include <vector>

#include "services/machine_status/ringtones/ringtones_log.h"
#include "services/machine_status/swig/machine_status_script_module.h"
#include "tests/services/machine_status/machine_status_fixture.h"
#include "tests/support/foundation/log_capture.h"
#include "tests/support/foundation/lua_state_fixture.h"
#include "tests/support/process.h"

namespace velora::testing {

class MachineStatusScriptTest : public MachineStatusTest {
 protected:
  void SetUp() override {
    MachineStatusTest::SetUp();
    Velora::Services::Ringtones::RingtonesLog().Set(log_.Channel(u"veloramain"));
    luaopen_machine_status_svc(script_.L);
    lua_settop(script_.L, 0);
  }
  void TearDown() override {
    script_.Close();
    Velora::Services::Ringtones::RingtonesLog().Set(nullptr);
    MachineStatusTest::TearDown();
  }

  // Runs velora-device with the words; its reports reach this process's
  // watchers before this returns, and whatever they queued has run.
  void Device(std::vector<std::string> words) {
    const ProcessResult result = RunProgram(DeviceToolCommand(device_.path(), std::move(words)));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    WaitForReportsSoFar();
  }

  void RunQueued() { PumpWaiting(); }

  LogCapture log_;
  LuaScript script_;
};

}  // namespace velora::testing
