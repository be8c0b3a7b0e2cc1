// The program's one application object: owner of the engine's stage, render
// context and main movie, of the soft keys, navigator, flick detector, store,
// log manager and UI-thread dispatcher. It renders frames for the main loop,
// follows the window's visibility, routes gestures and buttons to the
// engine's key entry and switches tracing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "application/input/navigator.h"
#include "application/input/swishpad.h"
#include "application/pages/config_element.h"
#include "application/pages/dialog_manager.h"
#include "application/pages/navigation.h"
#include "application/pages/preload_image.h"
#include "application/pages/softkey.h"
#include "foundation/dispatch/dispatcher.h"
#include "foundation/events/event.h"
#include "foundation/lists/out_param.h"
#include "foundation/log/log.h"
#include "foundation/log/log_file_sink.h"
#include "foundation/log/log_trace_sink.h"
#include "foundation/lua/script_object.h"
#include "foundation/strings/bstring.h"
#include "foundation/url/url.h"
#include "platform/ce/types.h"
#include "platform/nuvex/event.h"
#include "platform/nuvex/movie.h"
#include "platform/nuvex/stage.h"
#include "platform/ril/ril.h"
#include "services/common/shell_view.h"
#include "services/common/store/store.h"
#include "services/machine_status/profile_sync_machine_status.h"

namespace Velora {

enum ScreenOrientation : int32_t {
  ScreenOrientation_Portrait = 0,
  ScreenOrientation_Landscape = 1,
};

enum UIMode : int32_t {
  UIMode_Normal = 0,
  UIMode_NoFrameworkUI = 1,
  UIMode_Fullscreen = 2,
};

class Application : public zentrix::IGetScriptObject, public ConfigElement {
 public:
  // Constructed on the first call.
  static Application* Instance();
  // Null before the first Instance and after DestroyInstance, so that late
  // messages never bring the application back.
  static Application* TryInstance();
  // The window's end destroys the application; a later Instance makes a new one.
  static void DestroyInstance();
  // A channel of the application's log; null while there is no application,
  // so that late messages and the crash filter never bring it back.
  static Log::ScopedLogPtr TryScopedLog(const Velora::string& name);

  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  virtual ~Application();

  // The script face: scripts know the application as "_application".
  zentrix::SwigScriptObject GetScriptObject() override;
  const Velora::string& GetName() const { return m_name; }

  zentrix::event<void()> OnVisibilityChanged;
  // True: the input panel is shown.
  zentrix::event<void(bool)> OnSipPanelChanged;
  zentrix::event<void()> OnOrientationChanged;
  zentrix::event<void()> OnBroadcastMessageChanged;

  // Sets the stage up for the window and loads the configured main movie.
  void Launch();
  // Creates a movie (handed out through `movie` even when loading fails) and
  // loads it for the main window.
  bool LoadMovie(zentrix::URL url, bool isReference, std::shared_ptr<nuvex::Movie>& movie);
  // The main movie's location; the configuration sets it before Launch.
  void SetMoviePath(const zentrix::URL& path) { m_moviePath = path; }
  const zentrix::URL& GetMoviePath() const { return m_moviePath; }

  // The root of velora.xml (see configuration.h): keeps the navigation and
  // the dialog manager read last, and every preload image.
  void AddChild(int kind, Velora::string name, std::unique_ptr<ConfigElement> child) override;
  void Deserialize(ConfigDeserializer& deserializer) override;
  // Null until the configuration gives one.
  Navigation* GetNavigation() const { return m_navigation.get(); }
  DialogManager* GetDialogManager() const { return m_dialogManager.get(); }
  const std::vector<std::unique_ptr<PreloadImage>>& GetPreloadImages() const { return m_preloadImages; }

  // One frame, unless the window is hidden, TopMost is clear and the frame is
  // not forced. Answers whether the engine wants more frames.
  bool Tick(bool forced);
  // The Lua allocator is compacted after the next burst that ends.
  void RequestCompact() { m_compactPending = true; }

  bool GetVisibility() const;
  // The window's visibility and the current request's page, taken together.
  Services::ShellView CurrentView() const;
  // The window procedure reports activation here.
  void SetWindowVisibility(bool visible);
  // Scripts show (and bring forward) or minimise the window.
  void SetVisibility(bool visible);
  ScreenOrientation GetOrientation();

  void AllowInputProcessing(bool enabled);
  bool IsInputEnabled() const { return m_inputEnabled; }
  // event: 1 key down, 2 key up; engineFlag is the engine's third argument.
  // True when the engine took the key.
  bool ProcessKey(int32_t event, int32_t code, bool engineFlag = false);
  void OnSoftkey(bool right);

  void SetStageInitMode(bool on);
  // The engine's stage of the main window; lists take it from here.
  nuvex::GLESStage& GetStage() { return m_stage; }

  void EnableTracing(bool on);
  bool IsTracing() const { return m_tracing; }
  void SetTraceFile(const Velora::string& path);
  void SetTraceSocket(const Velora::string& address, uint16_t port);

  void UpdateViewport();
  const nuvex::Viewport& GetViewport() const { return m_renderContext.GetViewport(); }

  // A text that starts with "[[" is a key of the main movie's locale strings.
  Velora::string LocalizeText(const Velora::string& text) const;

  void SetLeftSoftkey(const Softkey& softkey);
  void SetRightSoftkey(const Softkey& softkey);
  const SoftkeyState& GetLeftSoftkey() const { return m_leftSoftkey; }
  const SoftkeyState& GetRightSoftkey() const { return m_rightSoftkey; }
  void SaveSoftkeyState();
  // Named as scripts know it.
  void RestoreSoftkeySate();
  // Every navigation forgets the saved states; the installed keys stay.
  void ClearSoftkeyStacks();
  size_t SavedSoftkeyCount() const { return m_leftSoftkeyStack.size(); }

  // Called on the radio's thread.
  void OnRadioNotification(DWORD code, const char16_t* text);

  boost::intrusive_ptr<Services::Store> GetStore() const { return m_store; }
  Log::ScopedLogPtr GetScopedLog(const Velora::string& name);
  Log::LogManager& GetLogManager() { return m_logManager; }
  const Log::LogManager& GetLogManager() const { return m_logManager; }
  Services::Navigator::Navigator& GetNavigator() { return m_navigator; }
  Services::Swishpad::Swishpad& GetSwishpad() { return m_swishpad; }
  Dispatcher& GetDispatcher() { return m_dispatcher; }
  const std::shared_ptr<nuvex::Movie>& GetMovie() const { return m_movie; }
  const Velora::string& GetRootPath() const { return m_rootPath; }
  void SetRootPath(const Velora::string& path) { m_rootPath = path; }
  int32_t GetUIMode() const { return m_uiMode; }
  void SetUIMode(int32_t mode) { m_uiMode = mode; }
  bool GetCloseRequested() const { return m_closeRequested; }
  void RequestClose() { m_closeRequested = true; }
  const Velora::string& GetBroadcastMessage() const { return m_broadcastMessage; }
  int32_t GetBroadcastMessageLength() const { return m_broadcastMessageLength; }
  bool GetTopMost() const { return m_topMost; }
  // Keeps the flag and moves the main window into the top-most band of the
  // z-order or out of it, in place and without activating it.
  void SetTopMost(bool topMost);
  HWND GetHWND() const { return m_window; }
  void SetHWND(HWND window) { m_window = window; }

 private:
  Application();

  void InstallSoftkey(int side, const Softkey& softkey);
  void OnSwipeUp(out_param<bool>* handled);
  void OnSwipeDown(out_param<bool>* handled);
  void OnFlickLeft(out_param<bool>* handled);
  void OnFlickRight(out_param<bool>* handled);
  void OnButtonDown(uint32_t button, out_param<bool>* handled);
  void OnButtonUp(uint32_t button, out_param<bool>* handled);
  void OnSwipeComplete(uint32_t code, int32_t x, int32_t y);
  void SendGesture(int32_t code, out_param<bool>* handled);
  void ReplaceTraceSink(std::unique_ptr<Log::ILogSink>& slot, std::unique_ptr<Log::ILogSink> sink);
  void ReceiveBroadcast(const Velora::string& text);
  // With the permanent "EnableBroadcastMsg" 1, opens the radio interface so
  // that cell broadcasts reach OnRadioNotification.
  void OpenBroadcastReceiver();
  void CloseBroadcastReceiver();
  // Given to every movie's Lua state before its scripts run.
  void InstallScriptModules(lua_State* L);
  void InstallApplicationGlobal(lua_State* L);
  // Ends the program at once when a packed main movie is missing or fails its
  // integrity test.
  void EndUnlessTheTrailerHolds(const Velora::string& path);
  void OnNavigate(uint32_t direction);
  void AttachLibraries(PageGroup& group);
  // Opens the process's connection to the cities database and logs what it
  // holds, or why it could not be opened.
  void WarmUpCitiesDatabase();

  Velora::string m_name;
  boost::intrusive_ptr<Services::Store> m_store;
  int32_t m_uiMode = UIMode_Normal;
  Velora::string m_rootPath;
  Dispatcher m_dispatcher;
  nuvex::GLESStage m_stage;
  nuvex::RenderContext m_renderContext;
  std::shared_ptr<nuvex::Movie> m_movie;
  Log::LogManager m_logManager;
  Log::ScopedLogPtr m_log;
  // Created once the dispatcher is registered, released after it is
  // removed; its watches keep the profile and the sounds in step.
  std::shared_ptr<Services::ProfileSyncMachineStatus> m_machineStatus;
  zentrix::URL m_moviePath;
  SoftkeyState m_leftSoftkey;
  SoftkeyState m_rightSoftkey;
  std::vector<SoftkeyState> m_leftSoftkeyStack;
  std::vector<SoftkeyState> m_rightSoftkeyStack;
  bool m_tracing = false;
  std::unique_ptr<Log::ILogSink> m_traceFileSink;
  std::unique_ptr<Log::ILogSink> m_traceSocketSink;
  nuvex::ConnectionId m_engineTraceConnection = 0;
  Services::Navigator::Navigator m_navigator;
  Services::Swishpad::Swishpad m_swishpad;
  bool m_closeRequested = false;
  bool m_visible = false;
  bool m_inputEnabled = true;
  bool m_compactPending = false;
  bool m_stageInitMode = false;
  bool m_topMost = false;
  Velora::string m_broadcastMessage;
  int32_t m_broadcastMessageLength = 0;
  int32_t m_broadcastOwner = 0;
  HRIL m_ril = nullptr;  // open while broadcasts are received
  HWND m_window = nullptr;
  // The navigation's title and the soft keys when the window was last hidden.
  Velora::string m_hiddenTitle;
  SoftkeyState m_savedLeftSoftkey;
  SoftkeyState m_savedRightSoftkey;
  // Last, so that pages stop listening while the store is still there.
  std::unique_ptr<Navigation> m_navigation;
  std::unique_ptr<DialogManager> m_dialogManager;
  std::vector<std::unique_ptr<PreloadImage>> m_preloadImages;
};

}  // namespace Velora
