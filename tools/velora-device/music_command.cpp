// velora-device music: the audio manager's stand-in started, ended, read and
// made to publish, and the launcher's remote control driven as a script
// drives it.
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/line_file.h"
#include "platform/ce/kernel/companion_programs.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/text.h"
#include "platform/ce/windows/window_look.h"
#include "platform/ce/windows/windows.h"
#include "services/launcher/player_controller.h"
#include "services/media/audio_manager_companion.h"
#include "services/media/audio_manager_mailbox.h"
#include "tools/velora-device/audio_manager_link.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"
#include "tools/velora-device/companion_start.h"
#include "tools/velora-device/count_words.h"
#include "tools/velora-device/music_library_command.h"
#include "tools/velora-device/registered_message.h"
#include "tools/velora-device/ui_dispatcher.h"
#include "tools/velora-device/value_text.h"
#include "tools/velora-device/watch_options.h"

namespace velora::device {
namespace {

namespace melvane = Velora::Services::Melvane;
using Zeq::Services::Launcher::PlayerController;

// How long the stand-in may take to go.
constexpr auto kStandInWait = std::chrono::seconds(10);
// The pause between checks in LookUntil, so a wait can end up to one interval after its deadline.
constexpr auto kLook = std::chrono::milliseconds(20);
// The default --timeout for commands. Commands also compares the timeout against it to tell
// whether a timeout was set without --follow.
constexpr long kDefaultFollowSeconds = 10;

// Prints the usage text of every command after the error line.
int Usage(std::ostream& err) {
  err << "velora-device: wrong arguments for music\n" << UsageText();
  return kExitUsage;
}

// The stand-in's window in `window`, null when it does not run; a failure
// with the reason when it could not be looked for.
std::optional<int> RunningStandIn(HWND* window, std::ostream& err) {
  if (const DWORD error = ce::LookForWindow(nullptr, melvane::kAudioManagerWindow, window); error != ERROR_SUCCESS) {
    return Fail(err, "cannot look for the audio manager (error " + std::to_string(error) + ")");
  }
  if (*window == nullptr) return Fail(err, "the audio manager does not run");
  return std::nullopt;
}

// Looks until `done` or the deadline; true when done.
template <class Done>
bool LookUntil(Done done, std::chrono::steady_clock::duration wait) {
  // `done` is evaluated before the deadline is tested, so it runs at least once even with a zero
  // wait.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(kLook);
  }
  return true;
}

int Start(const std::vector<std::string>& words, std::ostream& err) {
  std::vector<std::string> arguments;
  long delay = 0;
  if (words.size() == 2 && words[0] == "--delay") {
    const auto number = ParsePositive(words[1]);
    if (!number || *number > kMaxWatchSeconds) return Usage(err);
    delay = *number;
    arguments = {"--start-delay", words[1]};
  } else if (!words.empty()) {
    return Usage(err);
  }
  // It says it is ready once its window, or that of a start it found
  // running, is there; or why it ended.
  return StartUntilReady((ce::ProgramDirectory() / melvane::kAudioManagerCompanion).string(),
                         arguments,
                         err,
                         "the audio manager's window did not come up",
                         std::chrono::milliseconds(delay));
}

int Quit(const std::vector<std::string>& words, std::ostream& err) {
  if (!words.empty()) return Usage(err);
  HWND window = nullptr;
  if (const auto failed = RunningStandIn(&window, err)) return *failed;
  // The quit message is a registered message, looked up by name at run time. If the lookup fails,
  // the reason is already on `err`.
  const auto quit = RegisteredMessage(kAudioManagerQuitMessage, err);
  if (!quit) return kExitFailed;
  if (!PostMessageW(window, *quit, 0, 0)) return Fail(err, "cannot reach the audio manager");
  if (!LookUntil([window] { return ce::WindowGone(window); }, kStandInWait)) {
    return Fail(err, "the audio manager stays");
  }
  return kExitOk;
}

int State(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  if (!words.empty()) return Usage(err);
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, 0, 0, &key) != ERROR_SUCCESS) {
    return Fail(err, "there is no mailbox");
  }
  // Enumeration stops at the first index RegEnumValueW refuses, which includes the end of the
  // values. This first call fetches only the name, the type and the data size in bytes.
  for (DWORD index = 0;; ++index) {
    char16_t name[kMaxRegistryKeyName + 1];
    DWORD nameSize = kMaxRegistryKeyName + 1;
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegEnumValueW(key, index, name, &nameSize, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
    std::vector<uint8_t> data(size);
    DWORD got = size;
    // A value that changed or was removed between the enumeration and this query is skipped rather
    // than ending the listing.
    if (RegQueryValueExW(key, name, nullptr, &type, data.data(), &got) != ERROR_SUCCESS) continue;
    // The query may return fewer bytes than the enumeration reported, so the buffer is cut to what
    // was actually read.
    data.resize(got);
    // After RegEnumValueW, nameSize counts the name's characters without the null, so the view
    // holds exactly the name.
    out << ce::Utf16ToUtf8(std::u16string_view(name, nameSize)) << "\t" << FormatData(type, data) << "\n";
  }
  // The loop has no early return, so this close is reached on every path that opened the key.
  RegCloseKey(key);
  return kExitOk;
}

int Publish(const std::vector<std::string>& words, std::ostream& err) {
  // Words are NAME, TYPE and VALUE; the type must be dword or sz, and the name must pass
  // IsOneField.
  if (words.size() != 3 || (words[1] != "dword" && words[1] != "sz") || !IsOneField(words[0])) return Usage(err);
  std::string problem;
  const auto value = ParseTypedValue(words[1], words[2], &problem);
  const auto name = ce::TryUtf8ToUtf16(words[0]);
  // A value that does not parse for its type, or a name that is not valid UTF-8 or is empty, is a
  // usage error; nothing is sent.
  if (!value || !name || name->empty()) return Usage(err);
  HWND window = nullptr;
  if (const auto failed = RunningStandIn(&window, err)) return *failed;
  // The name, its null, then the value's bytes (a text without its null).
  std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t*>(name->c_str()),
                             reinterpret_cast<const uint8_t*>(name->c_str() + name->size() + 1));
  // REG_SZ data ends with a UTF-16 null, which is dropped here. For example, "ab" is held as 6
  // bytes and 4 of them are sent. Dword data is sent whole.
  const size_t kept = value->type == REG_SZ ? value->data.size() - sizeof(char16_t) : value->data.size();
  bytes.insert(bytes.end(), value->data.begin(), value->data.begin() + static_cast<std::ptrdiff_t>(kept));
  COPYDATASTRUCT data{
      value->type == REG_DWORD ? kPublishDword : kPublishText, static_cast<DWORD>(bytes.size()), bytes.data()};
  if (SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)) != TRUE) {
    return Fail(err, "the audio manager did not publish the value");
  }
  return kExitOk;
}

// nullopt when what is there is no file the audio manager wrote: a link or
// a FIFO put in its place is neither followed nor waited on.
std::optional<std::vector<std::string>> LogLines() { return ce::ReadFileLines(ce::RunDirectory() / kAudioManagerLog); }

// ParseWatchOptions gives --count, --timeout and the leftover words. The only leftover word
// allowed is --follow, and repeating it is accepted.
int Commands(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  bool explained = false;
  const auto options = ParseWatchOptions(words, nullptr, &explained);
  if (!options) return Usage(err);
  for (const std::string& word : options->words) {
    if (word != "--follow") return Usage(err);
  }
  const bool follow = !options->words.empty();
  const std::optional<long> count = options->count;
  const long timeout = options->timeout.value_or(kDefaultFollowSeconds);
  // Without --follow, --count and --timeout are usage errors. An explicit "--timeout 10" still
  // passes because it equals the default.
  if (!follow && (count || timeout != kDefaultFollowSeconds)) return Usage(err);
  auto lines = LogLines();
  bool enough = true;
  if (follow) {
    // With --follow, the log is read again every 20 ms until it has at least --count lines (1 by
    // default) or becomes unreadable, up to the timeout.
    const size_t wanted = static_cast<size_t>(count.value_or(1));
    enough = LookUntil(
        [&] {
          lines = LogLines();
          return !lines || lines->size() >= wanted;
        },
        std::chrono::seconds(timeout));
  }
  // An unreadable log fails even when following ended early because of it.
  if (!lines) return Fail(err, "cannot read the audio manager's command log");
  for (const std::string& line : *lines) out << line << "\n";
  // On a timeout, the lines read so far are printed first, and only then is the failure reported.
  return enough ? kExitOk : Fail(err, "timed out waiting for commands");
}

void Show(std::ostream& out) {
  // Every line comes from the one shared controller; each getter returns a watched value whose
  // current value is printed.
  PlayerController& controller = PlayerController::Instance();
  out << "Title\t" << ce::Utf16ToUtf8(controller.GetTitle().GetValue().view()) << "\n";
  out << "ArtistName\t" << ce::Utf16ToUtf8(controller.GetArtistName().GetValue().view()) << "\n";
  out << "RemainTime\t" << ce::Utf16ToUtf8(controller.GetRemainTime().GetValue().view()) << "\n";
  out << "Duration\t" << ce::Utf16ToUtf8(controller.GetDuration().GetValue().view()) << "\n";
  out << "PlayingIndex\t" << controller.GetPlayingIndex().GetValue() << "\n";
  out << "Status\t" << controller.GetStatus().GetValue() << "\n";
}

using Action = void (*)(std::ostream& out);

// The table is built once, on first use. std::less<> lets find search with any string-like key.
const std::map<std::string, Action, std::less<>>& RemoteActions() {
  static const std::map<std::string, Action, std::less<>> actions = {
      {"play", [](std::ostream& out) { out << PlayerController::Instance().Play() << "\n"; }},
      {"pause", [](std::ostream& out) { out << PlayerController::Instance().Pause() << "\n"; }},
      {"next", [](std::ostream& out) { out << PlayerController::Instance().PlayNextSong() << "\n"; }},
      {"previous", [](std::ostream& out) { out << PlayerController::Instance().PlayPreviousSong() << "\n"; }},
      {"load-all", [](std::ostream& out) { out << (PlayerController::Instance().LoadAllSongs() ? 1 : 0) << "\n"; }},
      {"launch", [](std::ostream& out) { out << PlayerController::LaunchAudio() << "\n"; }},
      {"show", Show},
  };
  return actions;
}

// All actions are checked before the first runs, so a wrong word sends nothing.
int Remote(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  // All words are resolved to actions before anything is registered or run, so an unknown word
  // sends nothing.
  if (words.empty()) return Usage(err);
  std::vector<Action> actions;
  for (const std::string& word : words) {
    const auto found = RemoteActions().find(word);
    if (found == RemoteActions().end()) return Usage(err);
    actions.push_back(found->second);
  }
  // The companion is registered before the UI dispatcher exists and before any action runs.
  melvane::RegisterAudioManagerCompanion();
  // The watched values post under owner ids of the tool's own UI thread.
  UiDispatcher ui;
  // Actions run in the order given, and a word that is repeated runs once for each time it
  // appears.
  for (const Action action : actions) action(out);
  return kExitOk;
}

int RunMusic(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return Usage(err);
  // The subcommand word is dropped; each handler receives only its own arguments.
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "start") return Start(rest, err);
  if (args[0] == "quit") return Quit(rest, err);
  if (args[0] == "state") return State(rest, out, err);
  if (args[0] == "publish") return Publish(rest, err);
  if (args[0] == "commands") return Commands(rest, out, err);
  if (args[0] == "remote") return Remote(rest, out, err);
  if (args[0] == "library") return RunMusicLibrary(rest, out, err);
  if (args[0] == "view") return RunMusicView(rest, out, err);
  if (args[0] == "nowplaying") return RunMusicNowPlaying(rest, out, err);
  return Usage(err);
}

}  // namespace

const Command kMusicCommand{
    "music",
    "music start [--delay MS]\tstart the stand-in audio manager; returns once its window exists\n"
    "music quit\tthe stand-in publishes status 7 and ends\n"
    "music state\tNAME<TAB>VALUE per mailbox value (dwords decimal)\n"
    "music publish NAME dword N | sz TEXT\tthe stand-in writes a mailbox value\n"
    "music commands [--follow --count N --timeout SEC]\n"
    "\t0xWORD<TAB>CODE<TAB>VALUE per command the stand-in heard\n"
    "music remote ACTION...\tplay|pause|next|previous|load-all|launch|show through the launcher's\n"
    "\tremote control, in one process: each action's result (1 or 0) a line;\n"
    "\tshow prints Title, ArtistName, RemainTime, Duration, PlayingIndex, Status\n"
    "music library load FILE\treplace the music library with the description's songs, playlists\n"
    "\tand entries; a bad line: exit 1 naming it, nothing changed\n"
    "music view ID [--mask HEX] [--value TEXT|N]...\tone record a line, the masked fields (all of\n"
    "\tthe view's table by default) in table order; exit 1 with \"result N\" when the query answers N\n"
    "music nowplaying\tINDEX<TAB>PATH<TAB>SHUFFLE<TAB>TITLE<TAB>ALBUM<TAB>ARTIST per now-playing record\n",
    RunMusic};

}  // namespace velora::device
