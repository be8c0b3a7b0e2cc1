// `tray`: the program that keeps the phone's tray, as far as the shell sees
// it: records in the tray's shared region, and a program whose icon sits
// there and hears the taps.
#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/ce/icons/icons.h"
#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "platform/ce/windows/windows.h"
#include "services/shell_notify_icon/tray_records.h"
#include "services/shell_notify_icon/tray_writer.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"
#include "tools/velora-device/watch_options.h"

namespace velora::device {
namespace {

namespace tray = Velora::Services::ShellNotifyIcon;
using Words = std::vector<std::string>;

// The window class of Own's icon window, registered each time Own runs.
constexpr char16_t kOwnerClass[] = u"VeloraTrayOwner";
// The --timeout timer is set with no window, so its WM_TIMER arrives with a null hwnd and Own's
// loop stops on it.
constexpr uintptr_t kTimeoutTimer = 1;

// Parses the whole word as a decimal uint32_t; an empty word, a sign, a trailing character or an
// overflow gives nullopt. For example, "7" gives 7 but "7a" gives nullopt.
std::optional<uint32_t> ParseNumber(std::string_view word) {
  uint32_t value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (word.empty() || ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

// SLOT, then the options named in `allowed` each followed by its value;
// nullopt for anything else.
struct TrayWords {
  // The tray record's index, below tray::kTrayRecordCount once parsed.
  size_t slot = 0;
  // The fixedCount words that follow SLOT, such as the record kind or the picture.
  std::vector<std::string> fixed;
  // Each option with its value; a repeated option keeps the last value.
  std::map<std::string, std::string> options;
};

std::optional<TrayWords> ParseTrayWords(const Words& words, size_t fixedCount,
                                        std::initializer_list<std::string_view> allowed) {
  // SLOT and every fixed word must be present; the options may be absent.
  if (words.size() < 1 + fixedCount) return std::nullopt;
  const auto slot = ParseNumber(words[0]);
  if (!slot || *slot >= tray::kTrayRecordCount) return std::nullopt;
  // For `3 add --id 5` with fixedCount 1, this gives slot 3, fixed {"add"} and options {--id: 5}.
  TrayWords parsed{*slot, Words(words.begin() + 1, words.begin() + 1 + static_cast<long>(fixedCount)), {}};
  for (size_t i = 1 + fixedCount; i < words.size(); i += 2) {
    // Options come in pairs, so a name not in `allowed`, or a name with no word after it, fails
    // the parse.
    if (i + 1 >= words.size() || std::ranges::find(allowed, std::string_view(words[i])) == allowed.end()) {
      return std::nullopt;
    }
    parsed.options[words[i]] = words[i + 1];
  }
  return parsed;
}

// The option's number, `fallback` when absent; nullopt when not a number.
std::optional<uint32_t> NumberOption(const TrayWords& words, const std::string& name, uint32_t fallback) {
  const auto it = words.options.find(name);
  // A present but empty or non-numeric value gives nullopt rather than the fallback.
  return it == words.options.end() ? std::optional<uint32_t>(fallback) : ParseNumber(it->second);
}

// Returns the icon handle cast down to 32 bits for the tray record.
std::optional<uint32_t> IconOf(const std::string& picture) {
  const auto path = ce::TryUtf8ToUtf16(picture);
  if (!path) {
    // Text that is not UTF-8 gets ERROR_INVALID_PARAMETER as the last error, so NoIcon still has a
    // reason to print.
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  const HICON icon = ce::IconForPicture(*path);
  if (icon == nullptr) return std::nullopt;
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(icon));
}

// IconOf leaves why it failed as the thread's last error.
int NoIcon(const std::string& picture, std::ostream& err) {
  return Fail(err, "cannot make an icon of " + picture + StoreErrorReason(GetLastError()));
}

// WriteTrayRecord leaves why it failed as the thread's last error.
int RecordNotWritten(std::ostream& err) {
  return Fail(err, "cannot write the tray's record" + StoreErrorReason(GetLastError()));
}

int Record(const Words& words, std::ostream& err) {
  // Maps each record kind word to its tray message; being static, it is built once.
  static const std::map<std::string, uint32_t> kMessages = {{"add", tray::kTrayAdd},
                                                            {"modify", tray::kTrayModify},
                                                            {"delete", tray::kTrayDelete},
                                                            {"empty", tray::kTrayEmpty}};
  const auto parsed = ParseTrayWords(words, 1, {"--icon", "--flags", "--window", "--id", "--message"});
  // fixed[0] exists because ParseTrayWords required exactly one fixed word.
  if (!parsed || !kMessages.contains(parsed->fixed[0])) return UsageError(err, "tray record");
  tray::TrayRecord record{};
  record.message = kMessages.at(parsed->fixed[0]);
  record.requestSize = sizeof record;
  const bool withIcon = parsed->options.contains("--icon");
  if (withIcon) {
    const auto icon = IconOf(parsed->options.at("--icon"));
    if (!icon) return NoIcon(parsed->options.at("--icon"), err);
    record.icon = *icon;
  }
  // Flags default to tray::kTrayIconFlag with --icon and 0 without it. An explicit --flags
  // replaces that default, so `--icon P --flags 0` writes the icon with flags 0.
  const auto flags = NumberOption(*parsed, "--flags", withIcon ? tray::kTrayIconFlag : 0);
  const auto window = NumberOption(*parsed, "--window", 0);
  const auto id = NumberOption(*parsed, "--id", 0);
  const auto message = NumberOption(*parsed, "--message", 0);
  // The icon is made before these numbers are checked, so a bad picture is reported ahead of a bad
  // number.
  if (!flags || !window || !id || !message) return UsageError(err, "tray record");
  record.flags = *flags;
  record.window = *window;
  record.id = *id;
  record.callbackMessage = *message;
  // Record writes one record and returns; unlike Own, it never withdraws the record afterwards.
  return tray::WriteTrayRecord(parsed->slot, record) ? kExitOk : RecordNotWritten(err);
}

// What the owner's window prints, and when it has printed enough.
struct OwnerState {
  std::ostream* out = nullptr;  // where the messages are printed; none while not printing
  long left = -1;               // messages still to print; negative: no limit
};
// Shared by Own and OwnerProc, since the window procedure has no other way to reach Own's stream
// and count. Own sets it just before its loop and clears `out` after the loop.
OwnerState g_owner;

LRESULT OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_DESTROY is never printed, and neither is any message that arrives while `out` is null, such
  // as those sent while the window is created.
  if (g_owner.out != nullptr && message != WM_DESTROY) {
    *g_owner.out << message << "\t" << static_cast<unsigned long long>(wParam) << "\t" << static_cast<long long>(lParam)
                 << std::endl;
    // With left 3, the third printed message brings left to 0 and posts WM_QUIT, which ends Own's
    // loop. A negative left is never decremented.
    if (g_owner.left > 0 && --g_owner.left == 0) PostQuitMessage(0);
  }
  // Every message still gets the default handling, whether printed or not.
  return DefWindowProcW(window, message, wParam, lParam);
}

int Own(const Words& args, std::ostream& out, std::ostream& err) {
  bool explained = false;
  // ParseWatchOptions removes --count and --timeout from the words. When it has already printed
  // its own explanation, no usage line is added.
  const auto watch = ParseWatchOptions(args, &err, &explained);
  if (!watch) return explained ? kExitUsage : UsageError(err, "tray own");
  const auto parsed = ParseTrayWords(watch->words, 1, {"--id", "--message"});
  if (!parsed) return UsageError(err, "tray own");
  const auto id = NumberOption(*parsed, "--id", 1);
  // The defaults are id 1 and callback message WM_USER + 1.
  const auto message = NumberOption(*parsed, "--message", WM_USER + 1);
  if (!id || !message) return UsageError(err, "tray own");
  const auto icon = IconOf(parsed->fixed[0]);
  if (!icon) return NoIcon(parsed->fixed[0], err);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = OwnerProc;
  windowClass.lpszClassName = kOwnerClass;
  RegisterClassW(&windowClass);
  // A hidden 1x1 top-level window gives the icon a handle on which the tray's callback messages
  // arrive.
  const HWND window = CreateWindowExW(0, kOwnerClass, u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (window == nullptr) return Fail(err, "cannot make the icon's window" + StoreErrorReason(GetLastError()));
  tray::TrayRecord record{};
  record.message = tray::kTrayAdd;
  record.requestSize = sizeof record;
  // The window handle is cast down to 32 bits, as the icon handle is.
  record.window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
  record.id = *id;
  record.flags = tray::kTrayIconFlag;
  record.callbackMessage = *message;
  record.icon = *icon;
  // The error is reported before DestroyWindow runs, so the last error RecordNotWritten reads is
  // still the write's.
  if (!tray::WriteTrayRecord(parsed->slot, record)) {
    const int failed = RecordNotWritten(err);
    DestroyWindow(window);
    return failed;
  }
  // Printing starts only once the record is written; an absent count becomes -1, meaning no limit.
  g_owner = OwnerState{&out, watch->count.value_or(-1)};
  // The timeout is converted from seconds to milliseconds; ParseWatchOptions caps it at
  // kMaxWatchSeconds.
  if (watch->timeout) SetTimer(nullptr, kTimeoutTimer, static_cast<UINT>(*watch->timeout * 1000), nullptr);
  MSG queued;
  // The loop ends on WM_QUIT from OwnerProc's count, on a GetMessageW error, or on the windowless
  // timer.
  while (GetMessageW(&queued, nullptr, 0, 0) > 0) {
    if (queued.hwnd == nullptr && queued.message == WM_TIMER) break;
    DispatchMessageW(&queued);
  }
  // Cleared first, so no message during the withdrawal or the window's destruction is printed.
  g_owner.out = nullptr;
  // The same record is rewritten as a delete, so the withdrawal names the same window and id as
  // the add.
  record.message = tray::kTrayDelete;
  // Whether the withdrawal is written decides the exit code; the window is destroyed in either
  // case.
  const int withdrawn = tray::WriteTrayRecord(parsed->slot, record) ? kExitOk : RecordNotWritten(err);
  DestroyWindow(window);
  return withdrawn;
}

int RunTray(const Words& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return UsageError(err, "tray");
  // Each subcommand gets only the words after its name.
  const Words rest(args.begin() + 1, args.end());
  if (args[0] == "own") return Own(rest, out, err);
  if (args[0] == "record") return Record(rest, err);
  return UsageError(err, "tray");
}

}  // namespace

const Command kTrayCommand{
    "tray",
    "tray own SLOT PICTURE [--id N] [--message M] [--count K] [--timeout SEC]\n"
    "\ta program with a tray icon: prints MESSAGE, WPARAM, LPARAM of each message its window gets\n"
    "tray record SLOT add|modify|delete|empty [--icon PICTURE] [--flags F] [--window W] [--id N] [--message M]\n"
    "\ta record of the tray (flags 2 by default with an icon)\n",
    RunTray};

}  // namespace velora::device
