/*
 * Carries out `velora-device send`, where RunSend picks a handler by the first word and passes it
 * the rest. Backlight, rotate and sip act on the device itself, and rotate and sip then post
 * WM_SETTINGCHANGE to every top-level window. Home goes through PostHomeKey to the registered
 * programs. Key, tap, flick and close are built by InputFor and posted to the shell's window.
 * Message and copydata are sent to that window with a timeout, and its answer is printed. Every
 * handler returns an exit code, and wrong words give kExitUsage with the usage text.
 */
#include <optional>
#include <string>

#include "application/window/window_messages.h"
#include "platform/ce/kernel/power.h"
#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "platform/ce/windows/display.h"
#include "platform/ce/windows/windows.h"
#include "platform/shell/input_panel.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"
#include "tools/velora-device/home_key.h"
#include "tools/velora-device/registered_message.h"
#include "tools/velora-device/send_words.h"
#include "tools/velora-device/shell_input.h"

namespace velora::device {
namespace {

namespace messages = Velora::WindowMessages;

// How long `send message` waits for the shell's answer.
constexpr UINT kAnswerTimeoutMs = 5000;
// WM_SETTINGCHANGE's wParam when the display turned.
constexpr LPARAM kDisplayTurned = 0x3002;

// Every wrong argument ends here, with the line, the whole usage text and the usage exit code.
int Usage(std::ostream& err) {
  err << "velora-device: wrong arguments for send\n" << UsageText();
  return kExitUsage;
}

// Off is D4: the backlight is unpowered, as when the phone dims it away.
int Backlight(const std::vector<std::string>& args, std::ostream& err) {
  if (args.size() != 1 || (args[0] != "on" && args[0] != "off")) return Usage(err);
  // On is D0, full power.
  const CEDEVICE_POWER_STATE state = args[0] == "on" ? D0 : D4;
  // SetDevicePower answers with an error code directly rather than through the last error.
  if (const DWORD rc = SetDevicePower(ce::kBacklightDevice, POWER_NAME, state); rc != ERROR_SUCCESS) {
    return Fail(err, "cannot switch the backlight " + args[0] + StoreErrorReason(rc));
  }
  return kExitOk;
}

// Why the Home key did not reach one registered program.
std::string HomeKeyMissText(const HomeKeyMiss& miss) {
  const std::string program = "the program registered for the Home key (" + ce::Utf16ToUtf8(miss.className) + ")";
  // A failed lookup, a timeout and a failed post each get their own wording.
  if (miss.lookUpFailed) return "cannot look for " + program + ErrorReason(miss.error);
  // A timeout means the program was found but did not answer in time, so it is reported with no
  // error reason.
  if (miss.error == static_cast<DWORD>(ERROR_TIMEOUT)) return program + " is running but did not answer in time";
  return "cannot post the Home key to " + program + ErrorReason(miss.error);
}

// Every program the key did not reach is named; the press fails only when
// it reached none.
int Home(const std::vector<std::string>& args, std::ostream& err) {
  if (!args.empty()) return Usage(err);
  const HomeKeyPress press = PostHomeKey();
  // A failed read of the registrations fails at once, before any miss is reported.
  if (press.readError != ERROR_SUCCESS) {
    return Fail(err, "cannot read the programs registered for the Home key" + ErrorReason(press.readError));
  }
  // A press that was neither posted nor missed means no registered program was running at all.
  if (press.posted == 0 && press.missed.empty()) return Fail(err, "no program registered for the Home key is running");
  // Misses are printed even when the key reached some other program and the press succeeds.
  for (const HomeKeyMiss& miss : press.missed) err << "velora-device: " << HomeKeyMissText(miss) << "\n";
  return press.posted > 0 ? kExitOk : kExitFailed;
}

// What `send key|tap|flick|close` posts; nullopt for wrong arguments.
std::optional<std::vector<PostedMessage>> InputFor(const std::string& command, const std::vector<std::string>& args) {
  // Each command is checked against its own argument count. A count that does not fit, or a word
  // that does not parse, falls through to the nullopt at the end.
  if (command == "key" && args.size() == 1) {
    const auto code = ParseKeyCode(args[0]);
    if (code) return KeyPress(*code);
  } else if (command == "tap" && args.size() == 2) {
    const auto x = ParseCoordinate(args[0]);
    const auto y = ParseCoordinate(args[1]);
    if (x && y) return Tap(*x, *y);
  } else if (command == "flick" && args.size() == 1) {
    const auto direction = ParseFlickDirection(args[0]);
    if (direction) return Flick(*direction);
  } else if (command == "close" && args.empty()) {
    // Close posts WM_CLOSE with the wParam and lParam that WindowMessages gives for it.
    return std::vector<PostedMessage>{{WM_CLOSE, messages::kClosePairWParam, messages::kClosePairLParam}};
  }
  return std::nullopt;
}

// Every top-level window hears of a changed setting, as the phone broadcasts it.
BOOL PostSettingChange(HWND window, LPARAM wParam) {
  // The post's result is not checked and TRUE is always returned, so EnumWindows goes on to every
  // window.
  PostMessageW(window, WM_SETTINGCHANGE, static_cast<WPARAM>(wParam), 0);
  return TRUE;
}

int Rotate(const std::vector<std::string>& args, std::ostream& err) {
  if (args.size() != 1) return Usage(err);
  // Only these four exact words map to an orientation, so "45" or "090" gives nullopt and the
  // usage.
  const std::optional<DWORD> orientation = args[0] == "0"     ? std::optional<DWORD>(DMDO_0)
                                           : args[0] == "90"  ? std::optional<DWORD>(DMDO_90)
                                           : args[0] == "180" ? std::optional<DWORD>(DMDO_180)
                                           : args[0] == "270" ? std::optional<DWORD>(DMDO_270)
                                                              : std::nullopt;
  if (!orientation) return Usage(err);
  DEVMODEW mode{};
  mode.dmSize = kDevModeSize;
  // Only the orientation field is marked in dmFields.
  mode.dmFields = DM_DISPLAYORIENTATION;
  mode.dmDisplayOrientation = *orientation;
  // The display keeps its rotation in the registry, whose refusal leaves
  // why as the thread's last error.
  SetLastError(ERROR_SUCCESS);
  if (ChangeDisplaySettingsEx(nullptr, &mode, nullptr, 0, nullptr) != DISP_CHANGE_SUCCESSFUL) {
    return Fail(err, "cannot turn the display" + StoreErrorReason(GetLastError()));
  }
  // Windows are told only after the display has turned.
  EnumWindows(&PostSettingChange, kDisplayTurned);
  return kExitOk;
}

int Sip(const std::vector<std::string>& args, std::ostream& err) {
  if (args.size() != 1 || (args[0] != "on" && args[0] != "off")) return Usage(err);
  // SipShowIM reports failure as FALSE, and the reason is the thread's last error.
  if (!SipShowIM(args[0] == "on" ? SIPF_ON : SIPF_OFF)) {
    return Fail(err, "cannot switch the input panel" + StoreErrorReason(GetLastError()));
  }
  // Here the changed setting named to every window is SPI_SETSIPINFO.
  EnumWindows(&PostSettingChange, SPI_SETSIPINFO);
  return kExitOk;
}

// The shell's window; null after a line on `err` saying there is none, or
// that the device's windows could not be read.
HWND FindShell(std::ostream& err) {
  // The shell is found by its window class alone, whatever its title.
  const HWND shell = FindWindowW(messages::kClassName, nullptr);
  if (shell != nullptr) return shell;
  // A last error tells a lookup that failed apart from a shell that is not running.
  if (const DWORD error = GetLastError(); error != ERROR_SUCCESS) {
    Fail(err, "cannot look for the shell" + ErrorReason(error));
  } else {
    Fail(err, "no shell is running");
  }
  return nullptr;
}

int PostToShell(const std::vector<PostedMessage>& input, std::ostream& err) {
  const HWND shell = FindShell(err);
  if (shell == nullptr) return kExitFailed;
  // Messages are posted in order, and the first one that fails stops the rest.
  for (const auto& posted : input) {
    if (!PostMessageW(shell, posted.message, posted.wParam, posted.lParam)) {
      return Fail(err, "cannot post to the shell" + ErrorReason(GetLastError()));
    }
  }
  return kExitOk;
}

// The name of a registered message: any word that cannot be taken for a
// number.
std::optional<std::u16string> MessageName(const std::string& word) {
  // A leading digit or "-" marks a number, so "1abc" is refused both as a number and as a name,
  // and the empty word is no name.
  if (word.empty() || word[0] == '-' || (word[0] >= '0' && word[0] <= '9')) return std::nullopt;
  return ce::TryUtf8ToUtf16(word);
}

// Sends and prints the shell's answer.
int SendToShell(UINT message, WPARAM wParam, LPARAM lParam, std::ostream& out, std::ostream& err) {
  const HWND shell = FindShell(err);
  if (shell == nullptr) return kExitFailed;
  DWORD_PTR result = 0;
  // The shell's answer lands in result. A zero return is a failure or a timeout, and the last
  // error tells which.
  if (!SendMessageTimeoutW(shell, message, wParam, lParam, SMTO_NORMAL, kAnswerTimeoutMs, &result)) {
    const DWORD error = GetLastError();
    if (error == static_cast<DWORD>(ERROR_TIMEOUT)) {
      return Fail(err, "the shell did not answer within " + std::to_string(kAnswerTimeoutMs) + " ms");
    }
    return Fail(err, "cannot send to the shell" + ErrorReason(error));
  }
  // The answer is printed as a signed LRESULT, so -1 prints as -1 and not as a large unsigned
  // number.
  out << static_cast<LRESULT>(result) << "\n";
  return kExitOk;
}

int Message(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 3) return Usage(err);
  // A word that parses as a number is taken as one, and only a word that does not is tried as a
  // name.
  auto message = ParseMessageNumber(args[0]);
  const auto name = message ? std::nullopt : MessageName(args[0]);
  const auto wParam = ParseWParam(args[1]);
  const auto lParam = ParseLParam(args[2]);
  if ((!message && !name) || !wParam || !lParam) return Usage(err);
  // Only a typed number can match here, because a name's message stays empty until it is
  // registered below.
  if (message == WM_COPYDATA) {
    // Its lParam points at the data: a number typed here points nowhere.
    err << "velora-device: message " << WM_COPYDATA << " (WM_COPYDATA) carries data, not a number: "
        << "use send copydata WORD TEXT\n"
        << UsageText();
    return kExitUsage;
  }
  if (name) {
    // Registers the name when the shell has not yet, as its own call would.
    message = RegisteredMessage(*name, err);
    if (!message) return kExitFailed;
  }
  return SendToShell(*message, *wParam, *lParam, out, err);
}

// The text goes as UTF-16 without a terminator, as a second start of the
// shell sends its command line.
int CopyData(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) return Usage(err);
  const auto word = ParseDataWord(args[0]);
  auto text = ce::TryUtf8ToUtf16(args[1]);
  if (!word || !text) return Usage(err);
  // cbData counts bytes, two per UTF-16 unit, so "hi" gives 4.
  COPYDATASTRUCT data{*word, static_cast<DWORD>(text->size() * sizeof(char16_t)), text->data()};
  // The struct's address goes as lParam, and it stays valid because SendToShell sends and waits
  // within this call.
  return SendToShell(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), out, err);
}

int RunSend(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // A command word with nothing after it still reaches its handler with no arguments, and the
  // handler decides whether that is enough.
  if (args.empty()) return Usage(err);
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "backlight") return Backlight(rest, err);
  if (args[0] == "home") return Home(rest, err);
  if (args[0] == "message") return Message(rest, out, err);
  if (args[0] == "copydata") return CopyData(rest, out, err);
  if (args[0] == "rotate") return Rotate(rest, err);
  if (args[0] == "sip") return Sip(rest, err);
  // Any other word must be one of the posted inputs, or it is a usage error.
  const auto input = InputFor(args[0], rest);
  if (!input) return Usage(err);
  return PostToShell(*input, err);
}

}  // namespace

// Each usage line is a command, a tab and what it does, and a line that starts with a tab
// continues the line above.
const Command kSendCommand{"send",
                           "send home\tpress Home: post each registered program its message\n"
                           "send key CODE\tpress and release a key (virtual-key code, decimal)\n"
                           "send tap X Y\ttap the shell's window at X Y\n"
                           "send flick up|down|left|right\tflick from the centre of the shell's window\n"
                           "send backlight on|off\tswitch the backlight (BKL1: to D0 or D4)\n"
                           "send close\task the shell to end\n"
                           "send message MSG WPARAM LPARAM\tsend the shell a message (a number or a registered\n"
                           "\tmessage's name), print its answer\n"
                           "send copydata WORD TEXT\tsend the shell WM_COPYDATA with this data word and\n"
                           "\ttext (UTF-16), print its answer\n"
                           "send rotate 0|90|180|270\tturn the display, then tell every window\n"
                           "\t(WM_SETTINGCHANGE 0x3002)\n"
                           "send sip on|off\tshow or hide the input panel, then tell every window\n"
                           "\t(WM_SETTINGCHANGE 224)\n",
                           RunSend};

}  // namespace velora::device
