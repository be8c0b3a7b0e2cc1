// velora-audio-manager --device DIR [--start-delay MS]: the stand-in for the
// phone's audio manager. It holds the window "MELVANE_ENG" (a second start
// journals that one runs and ends), keeps the mailbox values current, hears every command the
// shell writes, acts on it and appends it to run/audio-manager.log. It plays
// nothing; `velora-device music` drives it. Once the window is there (its
// own, or that of the start it found running) it says it is ready as the
// device tool's companions do (companion_ready.h); before, it says on its
// standard error why it ends.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <optional>
#include <string>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/errno_errors.h"
#include "platform/ce/error_words.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/files/line_file.h"
#include "platform/ce/kernel/handles.h"
#include "platform/ce/kernel/named_mutex.h"
#include "platform/ce/kernel/uncaught_end.h"
#include "platform/ce/last_error.h"
#include "platform/ce/module.h"
#include "platform/ce/registry/registry_notify.h"
#include "platform/ce/text.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/windows/windows.h"
#include "services/media/audio_manager_mailbox.h"
#include "tools/fakes/audio_manager/audio_manager_state.h"
#include "tools/velora-device/audio_manager_link.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/companion_ready.h"

namespace {

namespace melvane = Velora::Services::Melvane;
using velora::fakes::HeardCommand;

constexpr UINT kCommandsHeard = WM_USER + 1;
constexpr char16_t kStartMutex[] = u"MELVANE_ENG start";

std::atomic<HWND> g_window{nullptr};
UINT g_quitMessage = 0;

// Filled on the registry's thread, emptied on the window's.
ce::Mutex g_mutex;
std::deque<HeardCommand> g_heard GUARDED_BY(g_mutex);
// What the value writes before the next word said; the registry's thread only.
HeardCommand g_pending;

DWORD DwordOf(const std::vector<uint8_t>& data) {
  DWORD value = 0;
  if (data.size() == sizeof value) std::memcpy(&value, data.data(), sizeof value);
  return value;
}

std::u16string TextOf(const std::vector<uint8_t>& data) {
  std::u16string text(data.size() / sizeof(char16_t), u'\0');
  std::memcpy(text.data(), data.data(), text.size() * sizeof(char16_t));
  return text.substr(0, text.find(u'\0'));
}

// Reports come in write order, so a value written before its word is here
// before the word.
void OnMailboxChange(HREGNOTIFY, const ce::registry::Change& change) {
  if (change.kind != ce::registry::ChangeKind::ValueSet) return;
  if (ce::EqualsIgnoringAsciiCase(change.valueName, melvane::kCommandValue)) {
    g_pending.number = DwordOf(change.data);
  } else if (ce::EqualsIgnoringAsciiCase(change.valueName, melvane::kCommandValueString)) {
    g_pending.text = TextOf(change.data);
  } else if (ce::EqualsIgnoringAsciiCase(change.valueName, melvane::kCommand)) {
    g_pending.word = DwordOf(change.data);
    {
      ce::MutexLock lock(g_mutex);
      g_heard.push_back(g_pending);
    }
    if (const HWND window = g_window.load()) PostMessageW(window, kCommandsHeard, 0, 0);
  }
}

// As every file of run/: a link or a FIFO put there is neither followed nor
// waited on.
void AppendToLog(const std::string& line) {
  int error = 0;
  if (!ce::AppendLineToFile(ce::RunDirectory() / velora::device::kAudioManagerLog, line, &error)) {
    std::cerr << "velora-audio-manager: cannot write the command log (error " << ce::ErrorFromErrno(error) << ")\n";
  }
}

// Acted on before it is logged, so that whoever waits for the log line
// finds its effect in the mailbox.
void ActOnHeardCommands() {
  for (;;) {
    HeardCommand command;
    {
      ce::MutexLock lock(g_mutex);
      if (g_heard.empty()) return;
      command = std::move(g_heard.front());
      g_heard.pop_front();
    }
    velora::fakes::ApplyCommand(command);
    AppendToLog(velora::fakes::CommandLogLine(command));
  }
}

void Publish(const COPYDATASTRUCT& data) {
  const auto* units = static_cast<const char16_t*>(data.lpData);
  const std::u16string_view bytes(units, data.cbData / sizeof(char16_t));
  const size_t end = bytes.find(u'\0');
  if (end == std::u16string_view::npos) return;
  const std::u16string name(bytes.substr(0, end));
  const std::u16string_view rest = bytes.substr(end + 1);
  if (data.dwData == velora::device::kPublishDword && rest.size() * sizeof(char16_t) == sizeof(DWORD)) {
    DWORD value = 0;
    std::memcpy(&value, rest.data(), sizeof value);
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, name.c_str(), value);
  } else if (data.dwData == velora::device::kPublishText) {
    RegistrySetString(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, name.c_str(), std::u16string(rest).c_str());
  }
}

LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kCommandsHeard) {
    ActOnHeardCommands();
    return 0;
  }
  if (message == g_quitMessage) {
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, melvane::kStatus, melvane::kRawClosed);
    DestroyWindow(window);
    return 0;
  }
  if (message == WM_COPYDATA && lParam != 0) {
    Publish(*reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    return TRUE;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int Fail(const std::string& what) {
  std::cerr << "velora-audio-manager: " << what << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  ce::EndOnUncaught("velora-audio-manager", 1);
  const char* deviceOption = nullptr;
  DWORD startDelay = 0;
  for (int at = 1; at < argc; ++at) {
    const std::string word = argv[at];
    if (word == "--device" && at + 1 < argc) {
      deviceOption = argv[++at];
    } else if (word == "--start-delay" && at + 1 < argc) {
      startDelay = static_cast<DWORD>(std::strtoul(argv[++at], nullptr, 10));
    } else if (word != "minimize") {
      return Fail("usage: --device DIR [--start-delay MS]");
    }
  }
  ce::SetDeviceRoot(ce::ResolveDeviceRoot(deviceOption));
  ce::SetModuleFileName(melvane::kAudioManagerProgram);
  g_quitMessage = RegisterWindowMessageW(velora::device::kAudioManagerQuitMessage);
  // Message 0 would take any null message for a quit.
  if (g_quitMessage == 0) return Fail("cannot register the quit message" + velora::device::ErrorReason(GetLastError()));

  // Owned until the window exists, so that of two starts at once one ends.
  // The first owns it for as long as its start-up takes, which --start-delay
  // may make as long as it likes; nobody waits for a second start, so it
  // waits as long as that.
  const HANDLE startMutex = CreateMutexW(nullptr, FALSE, kStartMutex);
  if (startMutex == nullptr || WaitForMutex(startMutex, INFINITE) == WAIT_FAILED) {
    return Fail("cannot take the start mutex" + velora::device::ErrorReason(GetLastError()));
  }
  // Said in the journal: a second start comes up at its own pace, and whoever
  // started it learns there that it has gone. The window its starter waits
  // for is there.
  if (FindWindowW(nullptr, melvane::kAudioManagerWindow) != nullptr) {
    ce::AppendJournalLine(velora::device::kAudioManagerRunsAlready);
    return velora::device::AnnounceReady("velora-audio-manager") ? 0 : 1;
  }
  if (startDelay != 0) Sleep(startDelay);
  if (!velora::fakes::PublishStartState()) {
    return Fail("cannot write the mailbox" + velora::device::ErrorReason(GetLastError()));
  }
  HREGNOTIFY watch = nullptr;
  if (const HRESULT watched =
          ce::RegistryWatch(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, nullptr, &OnMailboxChange, &watch);
      FAILED(watched)) {
    return Fail("cannot watch the mailbox" + velora::device::ErrorReason(ce::Win32ErrorOf(watched)));
  }
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = &WindowProc;
  windowClass.lpszClassName = melvane::kAudioManagerWindow;
  if (RegisterClassW(&windowClass) == 0) {
    return Fail("cannot register the window class" + velora::device::ErrorReason(GetLastError()));
  }
  const HWND window = CreateWindowExW(
      0, melvane::kAudioManagerWindow, melvane::kAudioManagerWindow, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (window == nullptr) return Fail("cannot make the window" + velora::device::ErrorReason(GetLastError()));
  g_window.store(window);
  ReleaseMutex(startMutex);
  CloseHandle(startMutex);
  if (!velora::device::AnnounceReady("velora-audio-manager")) return 1;
  // Whatever came between the watch and the window.
  PostMessageW(window, kCommandsHeard, 0, 0);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  RegistryCloseNotification(watch);
  return 0;
}
