/*
 * Handles the device tool's widgets command. The first word picks start, stop, set or block, the
 * rest go to that handler, and anything else gets the usage text. Start and stop find the service
 * by its control window. Start launches the service program from the program directory and waits
 * until it is ready; stop sends SIGTERM to the window's process and polls until the window is
 * gone. Set and block only write files into the service's folder under the device root, each write
 * replacing the whole file.
 */
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "operators/names.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/replace_file.h"
#include "platform/ce/kernel/companion_programs.h"
#include "platform/ce/windows/window_look.h"
#include "platform/ce/windows/windows.h"
#include "platform/imaging/host_file.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"
#include "tools/velora-device/companion_start.h"
#include "tools/velora-device/usage_text.h"

namespace velora::device {
namespace {

namespace names = Velora::Operators::Names;

constexpr char kServiceProgram[] = "velora-widget-service";
// Polling interval while waiting for a stopped service's window to disappear; the wait as a whole
// is bounded by kCompanionStartWait.
constexpr auto kGoneCheck = std::chrono::milliseconds(20);

int Usage(std::ostream& err) {
  err << "velora-device: wrong arguments for widgets\n" << UsageText();
  return kExitUsage;
}

int LookUpFailed(std::ostream& err, DWORD error) {
  return Fail(err, "cannot look for the widget service (error " + std::to_string(error) + ")");
}

std::filesystem::path Folder() { return ce::DeviceRoot() / names::kWidgetFakeFolder; }

int Start(const std::vector<std::string>& words, std::ostream& err) {
  // Takes either no words or exactly --mode and one value. The value is not checked here, so
  // "start --mode" alone and "start foo" are usage errors, while "start --mode anything" is passed
  // on to the service.
  if (!words.empty() && (words.size() != 2 || words[0] != "--mode")) return Usage(err);
  HWND running = nullptr;
  // A look that failed says nothing of a service that may run: a second
  // one is not started on it.
  if (const DWORD error = ce::LookForWindow(names::kWidgetControlWindow, nullptr, &running); error != ERROR_SUCCESS) {
    return LookUpFailed(err, error);
  }
  // Only one service at a time: a control window that is already present refuses the start.
  if (running != nullptr) return Fail(err, "the widget service runs");
  return StartUntilReady(
      (ce::ProgramDirectory() / kServiceProgram).string(), words, err, "the widget service did not come up");
}

int Stop(const std::vector<std::string>& words, std::ostream& err) {
  if (!words.empty()) return Usage(err);
  HWND window = nullptr;
  if (const DWORD error = ce::LookForWindow(names::kWidgetControlWindow, nullptr, &window); error != ERROR_SUCCESS) {
    return LookUpFailed(err, error);
  }
  if (window == nullptr) return Fail(err, "the widget service does not run");
  // A signal, not a message: a hung service handles no message.
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  // A zero pid means the window's process could not be learned; that, or a failed kill, reports
  // the service as unreachable.
  if (pid == 0 || kill(static_cast<pid_t>(pid), SIGTERM) != 0) return Fail(err, "cannot reach the widget service");
  // The stop waits as long as a start may, checking every kGoneCheck; a window still present after
  // the deadline is reported as staying.
  const auto deadline = std::chrono::steady_clock::now() + kCompanionStartWait;
  while (!ce::WindowGone(window)) {
    if (std::chrono::steady_clock::now() > deadline) return Fail(err, "the widget service stays");
    std::this_thread::sleep_for(kGoneCheck);
  }
  return kExitOk;
}

// Writes the service's file `name` whole, making its folder where missing:
// the service reads the old file or the new one, never a part.
int WriteServiceFile(const char* name, std::span<const uint8_t> bytes, const std::string& what, std::ostream& err) {
  std::error_code error;
  // create_directories returns false both when the folder already exists and on failure, so only a
  // set error code counts as a failure.
  if (!std::filesystem::create_directories(Folder(), error) && error) {
    return Fail(err, "cannot make " + Folder().string() + ErrnoReason(error.value()));
  }
  // A nonzero result is an errno value, which ErrnoReason turns into text.
  if (const int written = ce::ReplaceFileContents(Folder() / name, bytes); written != 0) {
    return Fail(err, "cannot write " + what + ErrnoReason(written));
  }
  return kExitOk;
}

int Set(const std::vector<std::string>& words, std::ostream& err) {
  std::string text;
  for (const std::string& word : words) {
    size_t used = 0;
    try {
      const long long id = std::stoll(word, &used);
      // Each word must be a whole integer in the 32-bit range: "12" passes, "12x" fails on used,
      // "3000000000" fails on range, and "abc" throws and lands in the catch. Words are written as
      // typed, one per line, so "+7" stays +7.
      if (used != word.size() || id < INT32_MIN || id > INT32_MAX) return Usage(err);
    } catch (const std::exception&) {
      return Usage(err);
    }
    text += word + "\n";
  }
  // No ids at all writes an empty list file rather than being refused.
  return WriteServiceFile(
      "ids", std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), "the widget list", err);
}

int Block(const std::vector<std::string>& words, std::ostream& err) {
  if (words.size() != 1) return Usage(err);
  std::vector<uint8_t> bytes;
  // The host file's bytes go to the service unchanged; their layout is not checked here.
  if (const HRESULT read = imaging::ReadHostFile(words[0], bytes); FAILED(read)) {
    return Fail(err, "cannot read " + words[0] + StoreResultReason(read));
  }
  return WriteServiceFile("block", bytes, "the list block of " + words[0], err);
}

int RunWidgets(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  if (args.empty()) return Usage(err);
  // rest drops the subcommand word, so each handler sees only its own arguments.
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "start") return Start(rest, err);
  if (args[0] == "stop") return Stop(rest, err);
  if (args[0] == "set") return Set(rest, err);
  if (args[0] == "block") return Block(rest, err);
  return Usage(err);
}

}  // namespace

const Command kWidgetsCommand{
    "widgets",
    "widgets start [--mode MODE]\tstart the widget service (MODE: normal, no-icon=ID, zeros, raw, hang)\n"
    "widgets stop\tend the widget service\n"
    "widgets set ID...\tthe widgets the service lists, in order\n"
    "widgets block FILE\tthe list block the service gives in the raw mode, as FILE holds it\n",
    RunWidgets};

}  // namespace velora::device
