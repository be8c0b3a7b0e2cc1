/*
 * Declares to scripts the Application singleton with its parts, its soft-key, input, visibility,
 * broadcast and orientation members and events, the Softkey class, the log channel type and two
 * enumerations. Most members bind straight to Application methods. A few go through local adapters
 * that gate key input, answer input-panel requests with a log line instead of a panel, and hand
 * out log channels whose reference the script object holds.
 */
#include "application/swig/application_bindings.h"

#include "application/app/application.h"
#include "application/pages/softkey.h"
#include "foundation/log/log_stream.h"

namespace Velora::bindings {
namespace {

using velora::swig::Case;
using velora::swig::Construct;
using velora::swig::Function;
using velora::swig::Method;
using velora::swig::Overload;
using velora::swig::Reference;

// The panels a script may ask for; the shell shows none of them.
enum InputPanel : int32_t { InputPanel_Keyboard = 0 };

Application* Instance() { return Application::Instance(); }

// The third argument is the engine's and is not used; keys reach the engine
// only while input is on.
void ProcessKey(Application& application, int32_t event, int32_t key, int32_t, bool engineFlag) {
  if (application.IsInputEnabled()) application.ProcessKey(event, key, engineFlag);
}

// The on-screen keyboard is kept off in this shell; scripts that ask for it
// leave a line in the log instead.
void ShowInputPanel(Application& application, InputPanel) {
  Log::ScopedLogPtr log = application.GetScopedLog(u"Application");
  // Checked first, so the stream is built only when the Info level is on.
  if (log->IsEnabled(Log::Level::kInfo)) {
    *log->CreateStream(Log::Level::kInfo) << u"SIP is currently disabled in Velora, so not displaying it.";
  }
}
// Nothing to hide, since no panel is ever shown.
void HideInputPanel(Application&, InputPanel) {}

// The finalizer the script object is given; it drops the one reference GetScopedLog added.
void ReleaseLog(void* log) { Log::intrusive_ptr_release(static_cast<Log::IScopedLog*>(log)); }

// The channel is counted: the script's object holds one reference of it.
int GetScopedLog(lua_State* L) {
  Application* application = velora::swig::ToObject<Application>(L, 1);
  // Argument 1 must be an Application, and argument 2 is the channel name.
  if (application == nullptr) velora::swig::InvalidArgument(L, 1);
  const Velora::string name = zentrix::ToString(L, 2);
  Log::ScopedLogPtr log = zentrix::CallNative(L, [&] { return application->GetScopedLog(name); });
  // A missing channel gives the script nil rather than an object.
  if (!log) {
    lua_pushnil(L);
    return 1;
  }
  // The extra reference keeps the channel alive after the local pointer goes out of scope. It is
  // balanced by the release in ReleaseLog, which the object is handed along with the same pointer,
  // so adding or removing either one alone unbalances the count.
  Log::intrusive_ptr_add_ref(log.get());
  SWIG_Lua_NewPointerObj(L, log.get(), velora::swig::TypeOf<Log::IScopedLog>(), 1, ReleaseLog, log.get());
  return 1;
}

}  // namespace

void DeclareApplicationClasses(velora::swig::Module& module) {
  // Each getter is bound both as a method and as an attribute. Script names are the quoted strings
  // exactly as spelled, for example "RestoreSoftkeySate".
  module.Class<Application>("Application", "Velora::Application")
      .Static<&Instance, Reference>("Instance")
      .Method<&Application::GetDialogManager>("GetDialogManager")
      .Attribute<&Application::GetDialogManager>("DialogManager")
      .Method<&Application::SaveSoftkeyState>("SaveSoftkeyState")
      .Method<&Application::RestoreSoftkeySate>("RestoreSoftkeySate")
      .Method<&Application::SetLeftSoftkey>("SetLeftSoftkey")
      .Method<&Application::SetRightSoftkey>("SetRightSoftkey")
      .Method<&Application::GetSwishpad>("GetSwishpad")
      .Attribute<&Application::GetSwishpad>("Swishpad")
      .Method<&Application::GetNavigation>("GetNavigation")
      .Attribute<&Application::GetNavigation>("Navigation")
      .Method<&Application::GetNavigator>("GetNavigator")
      .Attribute<&Application::GetNavigator>("Navigator")
      .Method<&Application::GetStore>("GetStore")
      .Attribute<&Application::GetStore>("Store")
      .Method<&Application::GetTopMost>("GetTopMost")
      .Method<&Application::SetTopMost>("SetTopMost")
      .Attribute<&Application::GetTopMost, &Application::SetTopMost>("TopMost")
      .Method("GetScopedLog", GetScopedLog)
      .Method<&Application::AllowInputProcessing>("AllowInputProcessing")
      .Method("ProcessKey", Function<&ProcessKey>)
      .Method("ShowInputPanel", Function<&ShowInputPanel>)
      .Method("HideInputPanel", Function<&HideInputPanel>)
      .Method<&Application::GetVisibility>("GetVisibility")
      .Method<&Application::SetVisibility>("SetVisibility")
      .Attribute<&Application::GetVisibility, &Application::SetVisibility>("Visibility")
      .Method<&Application::GetBroadcastMessage>("GetBroadcastMessage")
      .Attribute<&Application::GetBroadcastMessage>("BroadcastMessage")
      .Method<&Application::GetBroadcastMessageLength>("GetBroadcastMessageLength")
      .Attribute<&Application::GetBroadcastMessageLength>("BroadcastMessageLength")
      .Method<&Application::GetOrientation>("GetOrientation")
      .Attribute<&Application::GetOrientation>("Orientation")
      .Event<&Application::OnVisibilityChanged>("OnVisibilityChanged")
      .Event<&Application::OnBroadcastMessageChanged>("OnBroadcastMessageChanged")
      .Event<&Application::OnOrientationChanged>("OnOrientationChanged")
      .Event<&Application::OnSipPanelChanged>("OnSipPanelChanged");
  // The constructor is chosen by argument count: none makes an empty key, Softkey("Back", f) takes
  // the two-argument case, and a third argument adds the context. The callback reaches scripts as
  // the attribute connect.
  module.Class<Softkey>("Softkey", "Velora::Softkey")
      .Constructor(Overload<"new_Softkey",
                            Case<0, Construct<Softkey>>,
                            Case<2, Construct<Softkey, Velora::string, LuaFunction>>,
                            Case<3, Construct<Softkey, Velora::string, LuaFunction, LuaFunction>>>)
      .Method<&Softkey::GetText>("GetText")
      .Method<&Softkey::SetText>("SetText")
      .Attribute<&Softkey::GetText, &Softkey::SetText>("text")
      .Method<&Softkey::GetContext>("GetContext")
      .Method<&Softkey::SetContext>("SetContext")
      .Attribute<&Softkey::GetContext, &Softkey::SetContext>("context")
      .Method<&Softkey::GetCallbackFunction>("GetCallbackFunction")
      .Method<&Softkey::SetCallbackFunction>("SetCallbackFunction")
      .Attribute<&Softkey::GetCallbackFunction, &Softkey::SetCallbackFunction>("connect");
  // Declared without members; it names the type carried by the objects GetScopedLog pushes.
  module.Class<Log::IScopedLog>("IScopedLog", "Velora::Log::IScopedLog");
  module.Enumeration<ScreenOrientation>(
      "ScreenOrientation",
      "Velora::ScreenOrientation",
      {{"Portrait", ScreenOrientation_Portrait}, {"Landscape", ScreenOrientation_Landscape}});
  // Keyboard, 0, is the only panel scripts can name.
  module.Enumeration<InputPanel>("InputPanel", "Velora::InputPanel", {{"Keyboard", InputPanel_Keyboard}});
}

}  // namespace Velora::bindings
