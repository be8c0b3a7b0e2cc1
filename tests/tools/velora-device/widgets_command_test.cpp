// velora-device widgets start|stop beside a widget service it started, run
// as its own process: a look for the service that could not read the
// device's windows is never taken for "no service" nor for "gone".
#include <signal.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/device_fixture.h"
#include "tests/support/process.h"
#include "tests/support/process_status.h"
#include "tests/support/test_deadline.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;

class WidgetsCommandTest : public velora::testing::DeviceTest {
 protected:
  void TearDown() override {
    for (const pid_t pid : Services()) {
      kill(pid, SIGCONT);
      kill(pid, SIGKILL);
    }
  }

  std::vector<std::string> Command(const std::vector<std::string>& words) const {
    std::vector<std::string> argv = {ProgramPath("velora-device"), "--device", device_.path().string(), "widgets"};
    argv.insert(argv.end(), words.begin(), words.end());
    return argv;
  }

  // The widget services running on this device root.
  std::vector<pid_t> Services() const {
    return velora::testing::ProcessesWith({"velora-widget-service", device_.path().string()});
  }
};

// Short of descriptors, `widgets start` may not be able to look for the
// service that runs: it says so and starts no second one.
TEST_F(WidgetsCommandTest, AStartShortOfDescriptorsNeverStartsASecondService) {
  ASSERT_EQ(RunProgram(Command({"start"})).exitCode, 0);
  ASSERT_EQ(Services().size(), 1u);
  for (int limit = 4; limit <= 7; ++limit) {
    const ProcessResult result = RunProgram(velora::testing::WithDescriptorLimit(limit, Command({"start"})));
    EXPECT_EQ(result.exitCode, 1) << limit;
    const bool couldNotLook = result.err.rfind("velora-device: cannot look for the widget service (error ", 0) == 0;
    EXPECT_TRUE(couldNotLook || result.err == "velora-device: the widget service runs\n")
        << limit << ": " << result.err;
    EXPECT_EQ(Services().size(), 1u) << limit;
  }
  EXPECT_EQ(RunProgram(Command({"stop"})).exitCode, 0);
  EXPECT_TRUE(Services().empty());
}

// `widgets stop` waits for the service's window to go. Looks that fail
// meanwhile are no sign of that: it ends only once the service has.
TEST_F(WidgetsCommandTest, AStopWaitsThroughLooksThatFailUntilTheServiceHasGone) {
  ASSERT_EQ(RunProgram(Command({"start"})).exitCode, 0);
  const std::vector<pid_t> services = Services();
  ASSERT_EQ(services.size(), 1u);
  const pid_t service = services[0];
  // Stopped, the service keeps the SIGTERM it is sent pending, and its window.
  kill(service, SIGSTOP);
  ASSERT_TRUE(velora::testing::PollUntil([&] { return velora::testing::IsStopped(service); }));

  ChildProcess stop(Command({"stop"}));
  ASSERT_TRUE(velora::testing::PollUntil([&] {
    return (velora::testing::PendingSignals(service) & (uint64_t{1} << (SIGTERM - 1))) != 0 || !stop.Running();
  }));
  ASSERT_TRUE(stop.Running()) << stop.ErrorOutput();
  const auto limit = velora::testing::LeaveNoDescriptorFree(stop.pid());
  ASSERT_TRUE(limit.has_value());
  // Each wait between its looks is a voluntary switch: two more mean that a
  // whole look came after the limit.
  const auto switches = [&] { return velora::testing::StatusField(stop.pid(), "voluntary_ctxt_switches").value_or(0); };
  const long before = switches();
  ASSERT_TRUE(velora::testing::PollUntil([&] { return switches() >= before + 2 || !stop.Running(); }));
  ASSERT_TRUE(stop.Running()) << "it took a look that failed for the service gone: " << stop.ErrorOutput();

  kill(service, SIGCONT);
  ASSERT_TRUE(velora::testing::PollUntil([&] { return Services().empty(); }));
  EXPECT_TRUE(stop.Running()) << "it took a look that failed for the service gone: " << stop.ErrorOutput();
  ASSERT_TRUE(velora::testing::GiveDescriptorsBack(stop.pid(), *limit));
  const ProcessResult stopped = stop.Wait();
  EXPECT_EQ(stopped.exitCode, 0) << stopped.err;
  EXPECT_EQ(stopped.err, "");
}

}  // namespace
