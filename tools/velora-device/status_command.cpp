/*
 * Runs `status`: it shows, sets or watches machine-status properties looked up by name in the
 * StatusProperties table. RunStatus makes one UiDispatcher and one MachineStatus and picks a path
 * from the first word. Reads go through Line, which turns a thrown error into text. Set maps the
 * write's SetOutcome to an exit code. Watching connects a Watch to the property's change event and
 * pumps the dispatcher until enough firings arrive or the timeout ends it.
 */
#include <iostream>
#include <optional>

#include "platform/ce/last_error.h"
#include "services/machine_status/machine_status.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"
#include "tools/velora-device/status_properties.h"
#include "tools/velora-device/ui_dispatcher.h"
#include "tools/velora-device/watch_options.h"

namespace velora::device {
namespace {

using Velora::Services::MachineStatus;

int NoSuchProperty(std::ostream& err, const std::string& name) {
  err << "velora-device: no status property " << name << "\n" << UsageText();
  return kExitUsage;
}

// A reader whose failure (a platform query refused) is a line, not an end.
std::string Line(const StatusProperty& property, MachineStatus& status) {
  // Catching here keeps one failing read from ending a full listing; that property's line becomes,
  // for example, "Name\t(message)".
  try {
    return std::string(property.name) + "\t" + property.read(status);
  } catch (const std::exception& error) {
    return std::string(property.name) + "\t(" + error.what() + ")";
  }
}

int Show(const std::vector<std::string>& names, MachineStatus& status, std::ostream& out, std::ostream& err) {
  if (names.empty()) {
    for (const StatusProperty& property : StatusProperties()) out << Line(property, status) << "\n";
    return kExitOk;
  }
  // Every name is checked before anything is printed, so one unknown name among good ones prints
  // nothing and exits with kExitUsage.
  for (const std::string& name : names) {
    if (FindStatusProperty(name) == nullptr) return NoSuchProperty(err, name);
  }
  for (const std::string& name : names) out << Line(*FindStatusProperty(name), status) << "\n";
  return kExitOk;
}

int Set(const std::vector<std::string>& args, MachineStatus& status, std::ostream& err) {
  if (args.size() != 2) return UsageError(err, "status set");
  const StatusProperty* property = FindStatusProperty(args[0]);
  if (property == nullptr) return NoSuchProperty(err, args[0]);
  SetOutcome outcome;
  // The last error is cleared first, so a Refused outcome reports only an error set by this write,
  // not one left over from an earlier call.
  SetLastError(ERROR_SUCCESS);
  try {
    outcome = property->write(status, args[1]);
  } catch (const std::exception& error) {
    return Fail(err, error.what());
  }
  switch (outcome) {
    case SetOutcome::Written: return kExitOk;
    case SetOutcome::ReadOnly: return Fail(err, args[0] + " is read-only");
    // The refused write leaves why as the thread's last error.
    case SetOutcome::Refused: return Fail(err, "cannot write " + args[0] + StoreErrorReason(GetLastError()));
    // BadValue leaves the switch for the message below, a usage exit rather than a failure.
    case SetOutcome::BadValue: break;
  }
  err << "velora-device: " << args[1] << " is no value of " << args[0] << "\n";
  return kExitUsage;
}

// The event fires on this thread, pumped below: each firing prints a line.
class Watch {
 public:
  Watch(const StatusProperty& property, MachineStatus& status, std::ostream& out)
      : property_(property), status_(status), out_(out) {}

  void OnChanged() {
    out_ << Line(property_, status_) << std::endl;
    // The count goes up after the line is written; RunWatch's pump condition reads it through
    // fired().
    ++fired_;
  }
  long fired() const { return fired_; }

 private:
  const StatusProperty& property_;
  MachineStatus& status_;
  std::ostream& out_;
  long fired_ = 0;
};

int RunWatch(const std::vector<std::string>& args, UiDispatcher& ui, MachineStatus& status, std::ostream& out,
             std::ostream& err) {
  bool explained = false;
  const auto options = ParseWatchOptions(args, nullptr, &explained);
  // Exactly one word, the property's name, may remain after the watch options.
  if (!options || options->words.size() != 1) return UsageError(err, "status watch");
  const std::vector<std::string>& names = options->words;
  const std::optional<long> count = options->count, timeout = options->timeout;
  const StatusProperty* property = FindStatusProperty(names[0]);
  if (property == nullptr) return NoSuchProperty(err, names[0]);
  Watch watch(*property, status, out);
  // The handler is connected before pumping so that no change is missed. It is disconnected below
  // before watch goes out of scope, because the event holds its address.
  property->changed(status).Connect(&watch, &Watch::OnChanged);
  // Without --count the condition is never true, so the pump can end only through the timeout;
  // finished is then false and the watch is reported as timed out.
  const bool finished = ui.PumpUntil([&] { return count && watch.fired() >= *count; },
                                     timeout ? std::optional<std::chrono::seconds>(*timeout) : std::nullopt);
  property->changed(status).Disconnect(&watch, &Watch::OnChanged);
  return finished ? kExitOk : Fail(err, "timed out watching " + names[0]);
}

int RunStatus(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  UiDispatcher ui;
  MachineStatus status;
  // The subcommand word is dropped before passing the rest on. Anything else, including no
  // arguments, is treated as names to show.
  if (!args.empty() && args[0] == "watch") return RunWatch({args.begin() + 1, args.end()}, ui, status, out, err);
  if (!args.empty() && args[0] == "set") return Set({args.begin() + 1, args.end()}, status, err);
  return Show(args, status, out, err);
}

}  // namespace

const Command kStatusCommand{"status",
                             "status [NAME ...]\tNAME<TAB>value of the phone's status (all without NAME)\n"
                             "status watch NAME [--count N] [--timeout SEC]\ta line each time its change event fires\n"
                             "status set NAME VALUE\tVALUE as printed (enumerations also by number);\n"
                             "\ta read-only or refused write fails\n",
                             RunStatus};

}  // namespace velora::device
