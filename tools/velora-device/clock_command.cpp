/*
 * Runs `clock show`, which prints the phone's local time, and `clock set`, which parses a
 * phone-local time, converts it to UTC with LocalTimeToUtc and sets the system time from it.
 */
#include "platform/ce/last_error.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/time/time_state.h"
#include "platform/ce/time/time_zone.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"
#include "tools/velora-device/local_time_text.h"

namespace velora::device {
namespace {

int RunClock(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // show takes no further words; "clock show now" falls through to the usage error.
  if (args.size() == 1 && args[0] == "show") {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    out << FormatTime(now) << "\n";
    return kExitOk;
  }
  if (args.size() != 2 || args[0] != "set") return UsageError(err, "clock");
  const auto local = ParseLocalTime(args[1]);
  if (!local) {
    // A badly formed time is a usage error (exit 2), not a failure.
    err << "velora-device: a time is YYYY-MM-DDTHH:MM[:SS], not " << args[1] << "\n";
    return kExitUsage;
  }
  // SetSystemTime takes UTC, so the local time goes through LocalTimeToUtc and
  // FileTimeToSystemTime first; if either fails, the message gives no reason.
  const auto utc = LocalTimeToUtc(*local);
  SYSTEMTIME target{};
  if (!utc || !FileTimeToSystemTime(&*utc, &target)) return Fail(err, "cannot set the phone's clock to " + args[1]);
  // Only SetSystemTime's failure adds its last error as the reason.
  if (!SetSystemTime(&target)) {
    return Fail(err, "cannot set the phone's clock to " + args[1] + StoreErrorReason(GetLastError()));
  }
  return kExitOk;
}

}  // namespace

const Command kClockCommand{"clock",
                            "clock show\tprint the phone's local time\n"
                            "clock set TIME\tset it (TIME: YYYY-MM-DDTHH:MM[:SS], phone local);\n"
                            "\tthe host's clock is left alone\n",
                            RunClock};

}  // namespace velora::device
