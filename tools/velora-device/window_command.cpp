
/*
 * Handles the device tool's window command. Open starts the companion program with the same words
 * once they parse, close asks a running companion to quit by its window class, and list prints the
 * device's top-level windows. Close finds the window by class, posts the registered quit message,
 * then polls until the window is gone or kCompanionStartWait passes. List prints one tab-separated
 * line per window with its class and pid, plus its owner class when there is one.
 */
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/kernel/companion_programs.h"
#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "platform/ce/windows/device_windows.h"
#include "platform/ce/windows/window_look.h"
#include "platform/ce/windows/windows.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"
#include "tools/velora-device/companion_start.h"
#include "tools/velora-device/registered_message.h"
#include "tools/velora-device/window_options.h"

namespace velora::device {
namespace {

constexpr auto kGoneCheck = std::chrono::milliseconds(20);

int Usage(std::ostream& err) {
  err << "velora-device: wrong arguments for window\n" << UsageText();
  return kExitUsage;
}

int Open(const std::vector<std::string>& words, std::ostream& err) {
  // The words are only checked here; the companion receives them unchanged and parses them itself.
  if (!ParseWindowOpen(words)) return Usage(err);
  const std::string program = (ce::ProgramDirectory() / kWindowCompanion).string();
  return StartUntilReady(program, words, err, "the window did not come up");
}

int Close(const std::vector<std::string>& words, std::ostream& err) {
  if (words.size() != 1) return Usage(err);
  // A class name that is not valid UTF-8 cannot name a window, so it is treated as a usage error
  // rather than a failed look.
  const auto className = ce::TryUtf8ToUtf16(words[0]);
  if (!className) return Usage(err);
  HWND window = nullptr;
  if (const DWORD error = ce::LookForWindow(className->c_str(), nullptr, &window); error != ERROR_SUCCESS) {
    return Fail(err, "cannot look for the window of class " + words[0] + ErrorReason(error));
  }
  if (window == nullptr) return Fail(err, "no window of class " + words[0]);
  // The quit message's number is registered by name at run time so that the tool and the companion
  // agree on it; RegisteredMessage writes its own reason on failure, hence the bare exit code.
  const auto quit = RegisteredMessage(kCompanionQuitMessage, err);
  if (!quit) return kExitFailed;
  // Posted rather than sent, so a hung companion does not block the tool; the wait below then
  // reports that it stays.
  if (!PostMessageW(window, *quit, 0, 0)) return Fail(err, "cannot reach the window of class " + words[0]);
  const auto deadline = std::chrono::steady_clock::now() + kCompanionStartWait;
  // A look that could not read the device's windows says nothing of this
  // one: it is looked at again, as one that stays.
  for (;;) {
    if (ce::WindowGone(window)) return kExitOk;
    if (std::chrono::steady_clock::now() > deadline) return Fail(err, "the window of class " + words[0] + " stays");
    std::this_thread::sleep_for(kGoneCheck);
  }
}

// The device's windows are read once for the whole list.
int List(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  if (!words.empty()) return Usage(err);
  std::vector<ce::DeviceWindow> windows;
  if (const DWORD error = ce::ReadDeviceWindows(&windows); error != ERROR_SUCCESS) {
    return Fail(err, "cannot read the device's windows" + ErrorReason(error));
  }
  for (const ce::DeviceWindow& window : windows) {
    // Example line: class Foo, pid 42, owned by Bar prints Foo, tab, pid 42, tab, owner Bar.
    out << ce::Utf16ToUtf8(window.className) << "\tpid " << window.pid;
    if (window.ownerClass) out << "\towner " << ce::Utf16ToUtf8(*window.ownerClass);
    out << "\n";
  }
  return kExitOk;
}

int RunWindow(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return Usage(err);
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "open") return Open(rest, err);
  if (args[0] == "close") return Close(rest, err);
  if (args[0] == "list") return List(rest, out, err);
  return Usage(err);
}

}  // namespace

const Command kWindowCommand{
    "window",
    "window open CLASS [--title TEXT] [--owner shell] [--module PATH] [--child CLASS]... [--ignore-close]\n"
    "\thold a top-level window of another program (owned by the shell's window,\n"
    "\tits process's module PATH, with child windows) until it is closed; each\n"
    "\tmessage it gets goes to the journal as \"window CLASS MSG WPARAM LPARAM\"\n"
    "window close CLASS\tend the program holding that window\n"
    "window list\tthe device's top-level windows, top first\n",
    RunWindow};

}  // namespace velora::device
