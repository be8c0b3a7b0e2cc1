#include "application/shell/startup.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <utility>

#include "application/app/application.h"
#include "application/program/unusable_device_root.h"
#include "application/shell/command_line_handover.h"
#include "application/shell/handover_findings.h"
#include "application/shell/main_loop.h"
#include "application/shell/shell_state.h"
#include "application/shell/window_procedure.h"
#include "application/window/window_geometry.h"
#include "application/window/window_messages.h"
#include "foundation/base/failure_text.h"
#include "foundation/io/image_file.h"
#include "foundation/log/log_stream.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/error_words.h"
#include "platform/ce/errno_errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/paths.h"
#include "platform/ce/files/private_folder.h"
#include "platform/ce/kernel/com.h"
#include "platform/ce/kernel/descriptor_room.h"
#include "platform/ce/kernel/handles.h"
#include "platform/ce/kernel/kernel_io.h"
#include "platform/ce/kernel/msg_queue.h"
#include "platform/ce/kernel/named_mutex.h"
#include "platform/ce/kernel/power.h"
#include "platform/ce/kernel/process_start.h"
#include "platform/ce/last_error.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/registry/registry_health.h"
#include "platform/ce/registry/registry_notify.h"
#include "platform/ce/text.h"
#include "platform/ce/time/time_state.h"
#include "platform/ce/windows/window_look.h"
#include "platform/ce/windows/windows.h"
#include "platform/mapi/messages_db.h"
#include "platform/navwheel/zeq_nav.h"
#include "platform/nuvex/engine.h"
#include "platform/phone/sim.h"
#include "platform/phone/sim_manager.h"
#include "platform/pim/pim_store.h"
#include "platform/shell/app_notification.h"
#include "platform/shell/menu_bar.h"

namespace Velora {
namespace {

using Services::Lifetime_Application;
using Services::Lifetime_Permanent;

using Log::Level::kError;
// The program's own strings: the window title when the shell's resource
// library gives none, and the class name.
constexpr char16_t kFallbackTitle[] = u"Start";
constexpr UINT kMenuBarResource = 102;
constexpr DWORD kWindowExStyle = WS_EX_NOPARENTNOTIFY;
// A popup has no caption for the maximize box to show in.
constexpr DWORD kWindowStyle = WS_POPUP | WS_VISIBLE | WS_MAXIMIZEBOX;
constexpr UINT kClassStyle = CS_HREDRAW | CS_VREDRAW;
constexpr DWORD kHomeKeyMessage = WindowMessages::kHomeKey;
constexpr UINT kWakeUpMessage = WindowMessages::kDispatcherWakeUp;
constexpr DWORD kPowerMessageSize = 16;
constexpr UINT kSecondStartWait = 5000;
// Descriptors a started shell keeps free for what it serves at rest.
constexpr int kServingDescriptors = 8;
constexpr DWORD kAppNotifyValue = 15;
constexpr DWORD kAppNotifyFlags = 0x80000000;

// Set by the program before WinMain runs; read by WinMain alone.
std::function<void(bool shell)> g_startKnown;

bool IsTrue(const Velora::string& value) { return value == Velora::string(u"true"); }

void WriteMainError(const char16_t* text) {
  Log::ScopedLogPtr log = Application::Instance()->GetScopedLog(u"veloramain");
  if (log->IsEnabled(kError)) *log->CreateStream(kError) << text;
}

bool LandscapeWindow(Application& application) {
  return IsTrue(application.GetStore()->GetStringValue(Lifetime_Permanent, u"EnableLandscape")) &&
         application.GetOrientation() == ScreenOrientation_Landscape;
}

bool ContainsSwitchToPage(const Velora::string& commandLine) {
  return commandLine.caselessfind(u"--switchtopage") >= 0;
}

void ReleaseSingleInstance(HANDLE mutex) {
  if (mutex == nullptr) return;
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

// Whether a start that could not make the single-instance mutex (out of
// descriptors, say) is a later one all the same: a running shell's window is
// found, or the device's windows cannot be read, which leaves the start
// unable to tell, so that it must not become a second shell. Such a start
// hands its command line over as a second start does. With none found it
// goes on as the first start, as the platform has it, so that a shell still
// starts where run/ has no room for the mutex's file.
bool ShellMayBeRunning() {
  HWND window = nullptr;
  return ce::LookForWindow(WindowMessages::kClassName, nullptr, &window) != ERROR_SUCCESS || window != nullptr;
}

// A later start hands its command line to the running shell, whose window
// may come only later; with none it still looks, so that a start that found
// no shell says so. It is no shell: an error on the way (no memory for the
// text, say) is the reason no shell took the command line, never the end of
// a shell.
void HandOverAsLaterStart(std::u16string_view commandLine, DWORD mutexError) {
  try {
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) throw std::runtime_error("CoInitializeEx failed");
    HandOverCommandLine(commandLine, kSecondStartWait, mutexError);
    CoUninitialize();
  } catch (...) {
    ce::WriteDebugText(NotTakenLine(commandLine, FailureReason(std::current_exception())));
  }
}

void OpenPowerQueue(ShellState& shell) {
  MSGQUEUEOPTIONS options{};
  options.dwSize = sizeof options;
  options.dwMaxMessages = 0;
  options.cbMaxMessage = kPowerMessageSize;
  options.bReadAccess = TRUE;
  shell.m_powerQueue = CreateMsgQueue(nullptr, &options);
  shell.m_powerNotifications = RequestPowerNotifications(shell.m_powerQueue, POWER_NOTIFY_ALL);
}

// A device root the shell would otherwise run on half-working, silently: a
// run folder others may enter, or one that cannot hold the window's record
// (full, or its windows/ taken by a file), keeps the window from being
// published, so no other program reaches the shell; without its registry it
// has no settings. Called once the main window exists, whose record tells.
void ReportDeviceRoot() {
  const std::filesystem::path run = ce::RunDirectory();
  const std::u16string runText = ce::Utf8ToUtf16(run.string());
  Velora::string line;
  if (!ce::IsPrivateFolder(run)) {
    line.format(u"The run folder %s is not private to its user (0700): no other program can reach the shell",
                runText.c_str());
    WriteMainError(line.c_str());
  } else if (int startError = 0; !ce::OwnProcessStart(&startError)) {
    // Its start, which /proc alone tells, names the shell's records and socket.
    line.format(u"/proc cannot be read (error %u): the shell cannot name its windows, so no other program can reach it",
                ce::ErrorFromErrno(startError));
    WriteMainError(line.c_str());
  } else if (const DWORD error = GetWindowRecordError(); error == ERROR_FILENAME_EXCED_RANGE) {
    // Said apart: a root this deep is the user's choice, not a fault of run/.
    line.format(
        u"The run folder %s is too deep a path to name the shell's socket by (error %u), and no shorter name "
        u"through /proc could be made: no other program can reach the shell",
        runText.c_str(),
        error);
    WriteMainError(line.c_str());
  } else if (error != ERROR_SUCCESS) {
    line.format(
        u"The run folder %s cannot hold the shell's window records (error %u): no other program can reach the shell",
        runText.c_str(),
        error);
    WriteMainError(line.c_str());
  }
  switch (ce::CheckRegistry()) {
    case ce::RegistryHealth::kUsable:
    case ce::RegistryHealth::kDiskFull:  // the start ended before (HasRoomToStart)
      break;
    case ce::RegistryHealth::kCannotOpen:
      WriteMainError(u"The registry (registry.db) cannot be opened: the shell runs without it");
      break;
    case ce::RegistryHealth::kDamaged:
      WriteMainError(u"The registry (registry.db) is not a database or is corrupt: the shell runs without it");
      break;
  }
}

// The shell's own window takes its command line as a second start's would
// come, without looking for it across the device: a look-up that cannot read
// the device's windows costs the shell nothing then.
void HandOwnCommandLine(HWND window, const Velora::string& commandLine) {
  COPYDATASTRUCT data = CommandLineData(std::u16string_view(commandLine.c_str(), commandLine.length()));
  SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

// What the started shell needs free for its work at rest: the descriptors
// for a connection of another program and the files a page it is sent to
// opens. Held from before its window exists until its start is done, so that
// what the start opens cannot take them. A thread to serve is not among
// them: the window's listener holds its own from the window's making on
// (a window is not made without it), as a sender's threads would take any
// that were let go.
struct RoomToServe {
  ce::DescriptorReserve descriptors{kServingDescriptors};
};

// A shell that cannot hold its room to serve would show its home page and
// then answer no program; it ends instead, saying so, before any program
// can reach its window.
bool HoldsRoomToServe(const RoomToServe& room) {
  if (const DWORD shortage = room.descriptors.error(); shortage != ERROR_SUCCESS) {
    NKDbgPrintfW(
        u"The shell cannot keep %d descriptors free once started, out of descriptors (error %u): no other "
        u"program could reach it; the shell ends\n",
        kServingDescriptors,
        shortage);
    return false;
  }
  return true;
}

// Whether the device root's disk has room for the shell's stores: the
// registry, the contacts store (which the call log shares) and the messages
// store are opened here, once, as the start would open them later. One that
// a full disk keeps from opening (its side files of a WAL database cannot be
// made) would end the start in the store's failure, with a crash's status;
// the start ends here instead, before its window, saying so. Those opened
// stay open for the shell's run.
bool HasRoomToStart() {
  const bool full = ce::CheckRegistry() == ce::RegistryHealth::kDiskFull ||
                    (!pim::PimStore::Current() && GetLastError() == static_cast<DWORD>(ERROR_DISK_FULL)) ||
                    (!mapi::OpenMessages() && GetLastError() == static_cast<DWORD>(ERROR_DISK_FULL));
  if (!full) return true;
  const std::u16string root = ce::Utf8ToUtf16(ce::DeviceRoot().string());
  NKDbgPrintfW(u"The disk of the device root %s is full (error %u): the shell cannot open its stores; the shell "
               u"ends\n",
               root.c_str(),
               static_cast<DWORD>(ERROR_DISK_FULL));
  return false;
}

void TellRegionId() {
  const std::optional<std::filesystem::path> file = ce::MapPath(u"\\Windows\\VeloraRegionID.txt");
  std::error_code error;
  if (!file || !std::filesystem::exists(*file, error)) return;
  const DWORD tag = kRegionIdTag;
  KernelIoControl(IOCTL_OEM_REGION_ID, &tag, sizeof tag, nullptr, 0, nullptr);
}

}  // namespace

bool InitInstance(HINSTANCE instance, int) {
  ShellState& shell = GetShellState();
  shell.m_hInstance = instance;
  shell.m_appNotifyMessage = RegisterWindowMessageW(shell::kAppNotifyMessage);
  shell.m_pingMessage = RegisterWindowMessageW(u"WMVeloraAppPing");
  // The shell's application notifications for this program reach the window as "SHWMAppNotify".
  shell::RegisterAppNotification(
      WindowMessages::kAppNotifyRegistration, kAppNotifyValue, {0, u"Velora", u"Velora.exe", 0, kAppNotifyFlags, 0});

  DWORD hashPaths = 0;
  if (SUCCEEDED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"Software\\Zeq\\Velora", u"HashPaths", &hashPaths)) &&
      hashPaths != 0 && nuvexInitializeHashPaths(u"Velora") == 0) {
    return false;
  }

  const char16_t* title = kFallbackTitle;
  const char16_t* className = WindowMessages::kClassName;
  if (const HWND running = FindWindowW(className, title)) {
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(running) | 1));
    return false;
  }

  WNDCLASSW windowClass{};
  windowClass.style = kClassStyle;
  windowClass.lpfnWndProc = MainWindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = className;
  if (RegisterClassW(&windowClass) == 0) return false;
  shell::DefineMenuBarResource(
      instance, kMenuBarResource, {WindowMessages::kLeftSoftkeyCommand, WindowMessages::kRightSoftkeyCommand});

  Application& application = *Application::Instance();
  const bool landscape = LandscapeWindow(application);
  const WindowGeometry::Size size = landscape ? WindowGeometry::kLandscape : WindowGeometry::kPortrait;
  const HWND window = CreateWindowExW(kWindowExStyle,
                                      className,
                                      title,
                                      kWindowStyle,
                                      WindowGeometry::kLeft,
                                      WindowGeometry::kTop,
                                      size.width,
                                      size.height,
                                      nullptr,
                                      nullptr,
                                      instance,
                                      nullptr);
  if (window == nullptr) {
    // The start ends here as on the phone (exit code 0), but not without a
    // word: a shell short of descriptors would otherwise just be gone. On the
    // debug channel, since the log writes nothing before tracing is on.
    const DWORD error = GetLastError();
    NKDbgPrintfW(u"Cannot create the shell's main window%s; the shell ends\n", ce::ErrorReason(error).c_str());
    return false;
  }

  application.SetHWND(window);
  application.UpdateViewport();
  application.GetNavigator().SetHWND(window);
  shell.m_mainWindow = window;
  // The rights layer's questions about protected pictures belong to this window.
  zentrix::ImageFile::SetRightsOwnerWindow(window);

  RegisterHomeKey(className);

  if (!IsTrue(application.GetStore()->GetStringValue(Lifetime_Application, u"DisableNavigator"))) {
    ZeqNavOpen(window, 1);
    ZeqNavGetMode(window);
    ZeqNavSetMode(window, ZEQNAV_MODE_ENABLED);
  }
  if (application.GetStore()->GetIntValue(Lifetime_Permanent, u"DisableLogging") == 0) application.EnableTracing(true);
  if (application.GetStore()->GetIntValue(Lifetime_Permanent, u"EnableCrashDumps") != 0) shell.m_crashDumpsArmed = 1;
  return true;
}

void RegisterHomeKey(const char16_t* className) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_CURRENT_USER,
                      u"ControlPanel\\Keybd\\ChangeHomeByPostMessage",
                      0,
                      nullptr,
                      0,
                      0,
                      nullptr,
                      &key,
                      &disposition) != ERROR_SUCCESS) {
    WriteMainError(u"Home Button Registration- Unable to open registry key");
    return;
  }
  const DWORD message = kHomeKeyMessage;
  // Registered at every start: a registration already in place is not
  // written again, since every write is synced to disk.
  DWORD registered = 0;
  const bool inPlace = SUCCEEDED(RegistryGetDWORD(key, nullptr, className, &registered)) && registered == message;
  if (!inPlace &&
      RegSetValueExW(key, className, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&message), sizeof message) !=
          ERROR_SUCCESS) {
    WriteMainError(u"Home Button Registration- Unable to set registry key");
    RegCloseKey(key);
    return;
  }
  if (RegCloseKey(key) != ERROR_SUCCESS) WriteMainError(u"Home Button Registration- Unable to close registry key");
}

void StartupSimCheck() {
  HSIM sim = nullptr;
  if (FAILED(SimInitialize(0, nullptr, 0, &sim))) return;
  DWORD state = SIM_LOCKEDSTATE_UNKNOWN;
  const HRESULT first = SimGetPhoneLockedState(sim, &state);
  if (first != kSimErrorNoRadio && first != kSimErrorNoCard) {
    if (SUCCEEDED(SimGetPhoneLockedState(sim, &state)) && state != SIM_LOCKEDSTATE_UNKNOWN &&
        state != SIM_LOCKEDSTATE_READY) {
      phone::StartSimManager();
    }
  }
  SimDeinitialize(sim);
}

void OnStartKnown(std::function<void(bool shell)> action) { g_startKnown = std::move(action); }

int WinMain(HINSTANCE instance, HINSTANCE, const char16_t* commandLineText, int showCommand) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, u"Velora");
  const DWORD mutexError = GetLastError();
  const bool secondInstance =
      mutexError == static_cast<DWORD>(ERROR_ALREADY_EXISTS) || (mutex == nullptr && ShellMayBeRunning());
  if (g_startKnown) g_startKnown(!secondInstance);
  if (secondInstance) {
    HandOverAsLaterStart(commandLineText != nullptr ? commandLineText : u"",
                         mutex == nullptr ? mutexError : ERROR_SUCCESS);
    CoUninitialize();
    ReleaseSingleInstance(mutex);
    return 0;
  }
  if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) throw std::runtime_error("CoInitializeEx failed");
  Velora::string commandLine = commandLineText != nullptr ? Velora::string(commandLineText) : Velora::string();

  // A start that cannot open its stores did not do its job: it ends with a
  // status of its own, not the 0 of a start that found its window running.
  if (!HasRoomToStart()) {
    CoUninitialize();
    ReleaseSingleInstance(mutex);
    return Program::kFullDiskStatus;
  }
  std::optional<RoomToServe> roomToServe{std::in_place};
  if (!HoldsRoomToServe(*roomToServe) || !InitInstance(instance, showCommand)) {
    CoUninitialize();
    ReleaseSingleInstance(mutex);
    return 0;
  }

  ReportDeviceRoot();
  Application& application = *Application::Instance();
  application.Launch();
  application.OnVisibilityChanged.Connect(&OnVisibilityChangedHandler);
  OpenPowerQueue(GetShellState());
  if (!ContainsSwitchToPage(commandLine) && !LandscapeWindow(application)) {
    commandLine = Velora::string(u" --home ") + commandLine;
  }
  // The shell's window has come, and takes its own command line.
  if (commandLine.length() != 0) HandOwnCommandLine(GetShellState().m_mainWindow, commandLine);

  ShellState& shell = GetShellState();
  const HWND window = shell.m_mainWindow;
  Application::Instance()->GetDispatcher().ConnectWakeUp([window] { PostMessageW(window, kWakeUpMessage, 0, 0); });
  HREGNOTIFY testCommandLine = nullptr;
  RegistryNotifyWindow(HKEY_CURRENT_USER,
                       u"Software\\Zeq",
                       u"VeloraTestCommandLine",
                       window,
                       WindowMessages::kTestCommandLineChanged,
                       0,
                       nullptr,
                       &testCommandLine);
  TellRegionId();
  ShowWindow(window, SW_MINIMIZE);
  UpdateWindow(window);
  SendMessageW(window, WindowMessages::kStartupSimCheck, 0, 0);
  // The phone announces each new minute to its programs while the shell runs.
  const ce::MinuteTimePublisher timePublisher;
  roomToServe.reset();
  const int exitCode = RunMessageLoop();
  if (testCommandLine != nullptr) RegistryCloseNotification(testCommandLine);

  CoUninitialize();
  CoUninitialize();
  ReleaseSingleInstance(mutex);
  return exitCode;
}

}  // namespace Velora
