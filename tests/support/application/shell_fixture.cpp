/*
 * Runs the real shell start-up inside the test process. ShellTest resets the global ShellState
 * both before and after each test. Start packs the probe movie, writes a velora.xml naming
 * shell.nuvex, calls InitInstance, attaches a ShellLog sink and launches. The Lua helpers read and
 * run code in the main movie's state, where the Probe character's handlers append to "events".
 * ShellLog gathers log lines under a mutex. Teardown runs in a fixed order: components, log sink,
 * window, application, icon loader, queued messages, window class.
 */
#include "tests/support/application/shell_fixture.h"

#include "tests/support/application/config_files.h"

#include <fstream>

#include "application/shell/main_loop.h"
#include "application/shell/shell_state.h"
#include "application/shell/startup.h"
#include "application/shell/window_procedure.h"
#include "application/shell/window_walks.h"
#include "application/window/window_messages.h"
#include "foundation/dispatch/dispatcher.h"
#include "foundation/io/image_file.h"
#include "foundation/url/url.h"
#include "platform/ce/text.h"
#include "platform/ce/windows/idle_hook.h"
#include "platform/ce/windows/windows.h"
#include "platform/nuvex/component.h"
#include "services/launcher/icon_loader.h"
#include "tools/velora-movie/pack.h"

namespace velora::testing {
namespace {

// The probe's handlers note each key, mouse and swipe and return the global takes, so a test can
// run "takes = true" to make the probe claim input. The en-us locale maps "[[Title]]" to "Home",
// which the page fixture's Home title uses.
const std::map<std::string, std::string> kProbeMovie = {
    {"manifest.json", R"({
  "name": "Shell",
  "main": "main.lua",
  "docks": ["GizmoDock", "ModalDock"],
  "libraries": [{"name": "Shell", "characters": [{"name": "Probe", "script": "probe.lua"}]}],
  "locales": {"en-us": {"[[Title]]": "Home"}}
})"},
    {"main.lua", R"(
events = ""
takes = false
function note(text) events = events .. text .. ";" end
)"},
    {"probe.lua", R"(local clip = ...
function clip:OnKey(type, code) note("key " .. type .. " " .. code) return takes end
function clip:OnMouse(message, x, y) note("mouse " .. message .. " " .. x .. " " .. y) return takes end
function clip:OnSwipe(code, x, y) note("swipe " .. code .. " " .. x .. " " .. y) return takes end
)"},
};

// Runs both before and after each test so no test sees a window, menu bar, timer or counters left
// by another.
void ResetShellState() {
  Velora::ShellState& shell = Velora::GetShellState();
  shell.m_crashDumpsArmed = 0;
  shell.m_pingMessage = 0;
  shell.m_appNotifyMessage = 0;
  shell.m_powerNotifications = nullptr;
  shell.m_powerQueue = nullptr;
  shell.m_menuBar = nullptr;
  shell.m_hInstance = nullptr;
  shell.m_mainWindow = nullptr;
  shell.m_closing = 0;
  shell.m_activeFlags = {};
  shell.m_keyForwarded = 0;
  shell.m_activationTimer = 0;
  shell.m_activateInfo = {};
  shell.m_homeLastWindow = nullptr;
  shell.m_homeRetries = 0;
  shell.m_closeAttemptsLeft = 32;
  Velora::ResetDialerCheck();
  zentrix::ImageFile::SetRightsOwnerWindow(nullptr);
}

// BeginPaint and EndPaint validate the update region; without this, WM_PAINT would keep being
// generated and DrainMessages would never finish.
void ValidateByPainting(HWND window) {
  PAINTSTRUCT paint{};
  BeginPaint(window, &paint);
  EndPaint(window, &paint);
}

}  // namespace

ShellLog::ShellLog(Velora::Log::LogManager& manager) : manager_(manager) {
  manager_.AddSink(this, Velora::Log::Level::kTrace, Velora::string());
}

ShellLog::~ShellLog() {
  // The window's end may have taken the application and its manager with it.
  const Velora::Application* application = Velora::Application::TryInstance();
  // The address comparison only touches the manager while the live application still owns it. Once
  // DestroyInstance has run, manager_ may refer to a destroyed object.
  if (application != nullptr && &application->GetLogManager() == &manager_) {
    manager_.RemoveSink(this);
  }
}

void ShellLog::Write(boost::posix_time::ptime, int32_t level, Velora::string channel, Velora::string text) {
  ce::MutexLock lock(mutex_);
  // lines_ and levels_ grow together under one lock, so index i of each describes the same line;
  // ContainsAt relies on this.
  lines_.push_back(Utf8(channel) + ": " + Utf8(text));
  levels_.push_back(level);
}

// Returns a copy, so the caller can iterate while other threads keep logging.
std::vector<std::string> ShellLog::Lines() {
  ce::MutexLock lock(mutex_);
  return lines_;
}

// An exact whole-line match against "channel: text"; Mentions matches substrings.
bool ShellLog::Contains(const std::string& line) {
  ce::MutexLock lock(mutex_);
  return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

bool ShellLog::ContainsAt(int32_t level, const std::string& line) {
  ce::MutexLock lock(mutex_);
  for (size_t index = 0; index < lines_.size(); ++index) {
    if (levels_[index] == level && lines_[index] == line) return true;
  }
  return false;
}

bool ShellLog::Mentions(const std::string& text) {
  ce::MutexLock lock(mutex_);
  return std::any_of(
      lines_.begin(), lines_.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

ShellTest::ShellTest() { ResetShellState(); }

// Components go first, and the sink is removed while its manager still exists. The window is
// destroyed before the application. Messages posted during teardown are dropped before the class
// is unregistered.
ShellTest::~ShellTest() {
  components_.clear();
  log_.reset();
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
  Velora::Application::DestroyInstance();
  // As the program ends: the loader that the first frame made goes after the application.
  Zeq::Services::Launcher::IconLoader::Shutdown();
  DrainMessages();
  UnregisterClassW(Velora::WindowMessages::kClassName, nullptr);
  ResetShellState();
}

void ShellTest::Start(const std::string& configuration, const std::string& atLoad) {
  BuildProbeMovie(atLoad);
  // The configuration sits inside a root that names shell.nuvex as the main movie, and Utf16File
  // turns the text into the file's bytes.
  WriteConfigFile(device_.path(), Utf16File("<Velora NuvexPath=\"shell.nuvex\">" + configuration + "</Velora>"));
  // On failure the ASSERT returns with window_ null and no log_, which the destructor handles.
  ASSERT_TRUE(Velora::InitInstance(nullptr, 1));
  window_ = Velora::GetShellState().m_mainWindow;
  // The sink is attached after InitInstance, so lines logged during InitInstance itself are not
  // recorded.
  log_ = std::make_unique<ShellLog>(App().GetLogManager());
  App().Launch();
  App().OnVisibilityChanged.Connect(&Velora::OnVisibilityChangedHandler);
  // As start-up leaves it: behind the other windows until something brings it forward.
  ShowWindow(window_, SW_MINIMIZE);
  UpdateWindow(window_);
  DrainMessages();
}

void ShellTest::BuildProbeMovie(const std::string& atLoad) {
  const auto source = device_.path() / "fs" / "Sources" / "shell";
  for (const auto& [relative, content] : kProbeMovie) {
    std::filesystem::create_directories((source / relative).parent_path());
    // atLoad is appended only to main.lua, after its own code, so it runs last while the main
    // script loads.
    std::ofstream(source / relative, std::ios::binary) << content << (relative == "main.lua" ? atLoad : "");
  }
  std::string error;
  const auto packed = velora::movie::PackMovieDirectory(source, error);
  if (!packed) {
    ADD_FAILURE() << "packing the probe movie: " << error;
    return;
  }
  const auto program = device_.path() / "fs" / "Program Files" / "Velora";
  std::filesystem::create_directories(program);
  std::ofstream(program / "shell.nuvex", std::ios::binary) << *packed;
}

void ShellTest::AddProbe() {
  nuvex::Asset* dock = Movie().GetRoot().FindFirst(u"GizmoDock");
  ASSERT_NE(dock, nullptr);
  // components_ owns each probe component until the destructor clears it, before the window and
  // application go.
  components_.push_back(std::make_unique<nuvex::Component>());
  ASSERT_TRUE(dock->Attach(*components_.back()));
  ASSERT_TRUE(components_.back()->SetComponentClipCharacter(u"Shell", u"Probe"));
}

std::string ShellTest::Events() {
  lua_State* L = Movie().GetLuaState();
  lua_getglobal(L, "events");
  std::string text = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "";
  lua_pop(L, 1);
  return text;
}

void ShellTest::RunLua(const std::string& code) {
  lua_State* L = Movie().GetLuaState();
  // On error the message sits at the top of the stack; it is reported and then popped to keep the
  // stack balanced.
  if (luaL_dostring(L, code.c_str()) != 0) {
    ADD_FAILURE() << lua_tostring(L, -1);
    lua_pop(L, 1);
  }
}

std::string ShellTest::Eval(const std::string& expression) {
  // Eval("1+1") runs "__eval = tostring(1+1)" and returns "2".
  RunLua("__eval = tostring(" + expression + ")");
  lua_State* L = Movie().GetLuaState();
  lua_getglobal(L, "__eval");
  std::string text = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "";
  lua_pop(L, 1);
  return text;
}

std::string ShellTest::Failure(lua_State* L, const std::string& code) {
  // luaL_dostring returns 0 on success, which here means the expected error never came.
  if (luaL_dostring(L, code.c_str()) == 0) return "<no error>";
  std::string text = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "";
  lua_pop(L, 1);
  return text;
}

int ShellTest::RunLoopOnce(int exitCode) {
  // The idle hook posts WM_QUIT carrying exitCode, so RunMessageLoop handles what is queued and
  // then returns. The hook is cleared afterwards so later loops are not stopped.
  ce::SetIdleHook([exitCode] { PostQuitMessage(exitCode); });
  const int result = Velora::RunMessageLoop();
  ce::SetIdleHook(nullptr);
  return result;
}

void ShellTest::DrainMessages() {
  MSG message;
  // PM_REMOVE takes each message off the queue without dispatching it.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // A window that needs painting keeps asking until it is painted.
    if (message.message == WM_PAINT) ValidateByPainting(message.hwnd);
  }
}

}  // namespace velora::testing
