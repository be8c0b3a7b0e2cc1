// `media-indexer`: the phone's media indexer, which lists the pictures and
// videos of "\My Documents\My Pictures" for the camera album, and a program
// that holds the list's mutex as the indexer does while it rewrites.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ce/files/paths.h"
#include "platform/ce/kernel/handles.h"
#include "platform/ce/kernel/named_mutex.h"
#include "platform/ce/last_error.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/text.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/windows/windows.h"
#include "platform/imaging/host_file.h"
#include "services/media/camera_album/album_programs.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"

namespace velora::device {
namespace {

using Words = std::vector<std::string>;
using Velora::Services::CameraAlbum::AlbumProgramKey;
using Velora::Services::CameraAlbum::kCloseIndexerMessage;
using Velora::Services::CameraAlbum::kMediaListMutex;
using Velora::Services::CameraAlbum::kMediaListPath;
using Velora::Services::CameraAlbum::MediaIndexerProgram;

constexpr char16_t kPicturesFolder[] = u"\\My Documents\\My Pictures";
// How often the folder is looked at for new or removed files.
constexpr UINT kScanMilliseconds = 200;

// The whole word must be decimal digits that fit in 32 bits; empty, signed, too large or trailed
// words such as "50ms" are nullopt.
std::optional<uint32_t> ParseMilliseconds(const std::string& word) {
  uint32_t value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (word.empty() || ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

// The folder's files by name, as CE paths.
std::vector<std::u16string> FolderFiles() {
  std::vector<std::u16string> files;
  const auto host = ce::MapPath(kPicturesFolder);
  std::error_code error;
  // A folder with no mapping gives no files; a folder that cannot be read leaves the iteration
  // empty, with the error set.
  if (!host) return files;
  for (const auto& entry : std::filesystem::directory_iterator(*host, error)) {
    if (!entry.is_regular_file(error)) continue;
    // Names that are not valid UTF-8 are left out of the list.
    const auto name = ce::TryUtf8ToUtf16(entry.path().filename().string());
    if (name) files.push_back(std::u16string(kPicturesFolder) + u"\\" + *name);
  }
  // The list is sorted so that Run can compare two scans with == and rewrite only when the set of
  // files changed.
  std::ranges::sort(files);
  return files;
}

// UTF-16 little-endian with a byte-order mark, a line "PATH:0:0:" each.
std::vector<uint8_t> ListBytes(const std::vector<std::u16string>& files) {
  // U+FEFF comes first as the byte-order mark, and each char16_t is written low byte first, so it
  // becomes FF FE.
  std::u16string text(1, u'\xFEFF');
  for (const auto& file : files) text += file + u":0:0:\r\n";
  std::vector<uint8_t> bytes;
  for (char16_t c : text) bytes.insert(bytes.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)});
  return bytes;
}

// Rewrites the list under the mutex, holding it `hold` longer, then tells the
// album through "as_update"; the failure's line, or kExitOk.
int WriteList(HANDLE mutex, const std::vector<std::u16string>& files, uint32_t hold, std::ostream& err) {
  const auto host = ce::MapPath(kMediaListPath);
  if (!host) return Fail(err, "no place on the device for the media list");
  // The mutex is waited for without limit, so a `hold` in another process delays this write until
  // it releases.
  if (WaitForMutex(mutex, INFINITE) == WAIT_FAILED) {
    return Fail(err, "cannot take the media list's mutex" + StoreErrorReason(GetLastError()));
  }
  std::string failure;
  // create_directories also returns false when the folder is already there; only a set error code
  // counts as a failure.
  if (std::error_code folder; !std::filesystem::create_directories(host->parent_path(), folder) && folder) {
    failure = "cannot make the media list's folder" + ErrnoReason(folder.value());
  } else if (const HRESULT written = imaging::ReplaceHostFile(*host, ListBytes(files)); FAILED(written)) {
    failure = "cannot write the media list" + StoreResultReason(written);
  }
  // Holding is what this option is for: the album's wait is measured against it.
  if (hold > 0) std::this_thread::sleep_for(std::chrono::milliseconds(hold));
  // The mutex is released on failure too, before the failure is reported, so that no other waiter
  // is kept waiting.
  ReleaseMutex(mutex);
  if (!failure.empty()) return Fail(err, failure);
  // The album is told only after a good write and after the release; the value is the tick count
  // at that moment.
  const HRESULT told = RegistrySetDWORD(HKEY_LOCAL_MACHINE, AlbumProgramKey().c_str(), u"as_update", GetTickCount());
  if (FAILED(told)) return Fail(err, "cannot tell the album of the media list" + StoreResultReason(told));
  return kExitOk;
}

// Only IndexerProc sets this, so the last line can tell a close message from any other end of the
// loop.
bool g_closeRequested = false;

LRESULT IndexerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // PostQuitMessage ends Run's message loop with "closed".
  if (message == kCloseIndexerMessage) {
    g_closeRequested = true;
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int Run(const Words& words, std::ostream& out, std::ostream& err) {
  uint32_t hold = 0;
  if (words.size() == 3 && words[1] == "--hold") {
    const auto parsed = ParseMilliseconds(words[2]);
    if (!parsed) return UsageError(err, "media-indexer run");
    hold = *parsed;
  } else if (words.size() != 1) {
    return UsageError(err, "media-indexer run");
  }
  const std::u16string windowClass = MediaIndexerProgram().windowClass;
  WNDCLASSW registration{};
  registration.lpfnWndProc = IndexerProc;
  registration.lpszClassName = windowClass.c_str();
  RegisterClassW(&registration);
  // The 1×1 window exists to be found by its class and to receive kCloseIndexerMessage.
  const HWND window = CreateWindowExW(0, windowClass.c_str(), u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (!window) return Fail(err, "cannot make the media indexer's window" + StoreErrorReason(GetLastError()));
  // The mutex is opened or made by name, so it is shared with any `hold` and with the album, and
  // it is not taken yet.
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, kMediaListMutex);
  if (!mutex) return Fail(err, "cannot make the media list's mutex" + StoreErrorReason(GetLastError()));
  std::vector<std::u16string> files = FolderFiles();
  // The first list is written before the loop; a failed write ends the run with its status.
  if (const int failed = WriteList(mutex, files, hold, err); failed != kExitOk) return failed;
  out << "indexed " << files.size() << std::endl;
  // This is a thread timer with no window: its WM_TIMER comes with a null hwnd, and the loop
  // handles it rather than dispatching it.
  const uintptr_t scan = SetTimer(nullptr, 0, kScanMilliseconds, nullptr);
  MSG message;
  // GetMessageW returns 0 on WM_QUIT and -1 on failure; either one ends the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.hwnd == nullptr && message.message == WM_TIMER) {
      std::vector<std::u16string> now = FolderFiles();
      // An unchanged folder writes nothing and prints nothing.
      if (now == files) continue;
      files = std::move(now);
      if (const int failed = WriteList(mutex, files, hold, err); failed != kExitOk) return failed;
      out << "indexed " << files.size() << std::endl;
      continue;
    }
    DispatchMessageW(&message);
  }
  KillTimer(nullptr, scan);
  DestroyWindow(window);
  CloseHandle(mutex);
  // "closed" follows the close message; "ended" follows any other end of the loop.
  out << (g_closeRequested ? "closed" : "ended") << std::endl;
  return kExitOk;
}

int Hold(const Words& words, std::ostream& out, std::ostream& err) {
  // Hold takes exactly one argument after "hold".
  const auto milliseconds = words.size() == 2 ? ParseMilliseconds(words[1]) : std::nullopt;
  if (!milliseconds) return UsageError(err, "media-indexer hold");
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, kMediaListMutex);
  // Taken without limit; while this holds it, a run's WriteList in another process waits.
  if (!mutex || WaitForMutex(mutex, INFINITE) == WAIT_FAILED) {
    return Fail(err, "cannot take the media list's mutex" + StoreErrorReason(GetLastError()));
  }
  out << "held" << std::endl;
  // The sleep happens with the mutex held; "held" was flushed by endl first, so the caller sees
  // the mutex taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(*milliseconds));
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  out << "released" << std::endl;
  return kExitOk;
}

int RunMediaIndexer(const Words& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return UsageError(err, "media-indexer");
  // The whole word list is passed on, verb included, so Run and Hold read their arguments from
  // index 1.
  if (args[0] == "run") return Run(args, out, err);
  if (args[0] == "hold") return Hold(args, out, err);
  return UsageError(err, "media-indexer");
}

}  // namespace

const Command kMediaIndexerCommand{
    "media-indexer",
    "media-indexer run [--hold MS]\tas the indexer: binds its window class, writes the media list of\n"
    "\t\\My Documents\\My Pictures under the named mutex (holding it MS more), bumps \"as_update\",\n"
    "\trewrites when the folder changes, ends on message 1126; prints \"indexed N\" after each write\n"
    "media-indexer hold MS\tholds the media list's mutex MS ms; prints \"held\", then \"released\"\n",
    RunMediaIndexer};

}  // namespace velora::device
