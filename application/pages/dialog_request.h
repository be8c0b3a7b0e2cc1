// One showing of a dialog: the request a script receives from the dialog
// manager, shows, and reads the answer from once the dialog has gone out.
// Scripts of the dialog's movie find it as "_dialog". The manager's stack
// and every script object of it hold a reference; once cleaned up it keeps
// no engine object and no place in the stack, and scripts may not use it.
#pragma once

#include <cstdint>
#include <memory>

#include "application/pages/dialog.h"
#include "application/pages/script_instance.h"
#include "foundation/base/ref_counted.h"
#include "foundation/events/event.h"
#include "foundation/lua/lua_arguments.h"
#include "foundation/strings/bstring.h"
#include "foundation/url/url.h"
#include "platform/nuvex/asset.h"
#include "platform/nuvex/component.h"
#include "platform/nuvex/event.h"

namespace Velora {

class DialogManager;

enum DialogExitType : int32_t {
  DialogExitType_OK = 0,
  DialogExitType_Cancel = 1,
  DialogExitType_Other = 2,
};

// The dialog's answer; scripts read and write both members.
struct DialogResult {
  Velora::string UserValue;
  int32_t ExitType = DialogExitType_OK;

  int32_t GetExitType() const { return ExitType; }
  void SetExitType(int32_t exitType) { ExitType = exitType; }
  const Velora::string& GetUserValue() const { return UserValue; }
  void SetUserValue(const Velora::string& value) { UserValue = value; }
};

class DialogRequest final : public ScriptInstance, public RefCounted {
 public:
  DialogRequest(DialogManager& manager, Dialog& dialog, nuvex::Asset& dock, const zentrix::URL& url);
  ~DialogRequest() override;

  zentrix::SwigScriptObject GetScriptObject() override;
  const Velora::string& GetName() const override { return m_name; }

  // The component has been attached and drawn once.
  zentrix::event<void(DialogRequest*)> OnShow;
  // The dialog has gone out; the result is final.
  zentrix::event<void(DialogRequest*)> OnExit;

  // Attaches the dialog's component in the dock, or, while dialogs are off
  // or the dialog has no component to show, sends the request out as
  // cancelled. Nothing for a request that is exiting or shown already.
  void Show();
  // The first exit decides the exit type; later ones change nothing.
  void Exit(int32_t exitType);

  zentrix::URL GetURL() const { return m_url; }
  DialogResult& GetResult() { return m_result; }
  int32_t GetType() const { return m_dialog->GetType(); }
  Dialog* GetDialog() const { return m_dialog; }
  bool IsExiting() const { return m_exiting; }
  // Show saved the soft keys and attached the component.
  bool WasShown() const { return m_shown; }
  bool IsCleanedUp() const { return m_cleanedUp; }
  nuvex::Component* GetComponent() const { return m_component.get(); }
  DialogRequest* GetBelow() const { return m_below; }
  DialogRequest* GetAbove() const { return m_above; }

 protected:
  // "_dialog" holds a reference of its own, as any script object of it does.
  void PushInstance(lua_State* L) override;

 private:
  friend class DialogManager;

  void Drawn();
  // Takes the component out of the scene; the manager then lets go of it.
  void CleanUp();
  void WriteWithTick(const char16_t* text);

  DialogManager* m_manager;
  Velora::string m_name{u"_dialog"};
  // Native only: the manager's way out for every exit path.
  zentrix::event<void(DialogRequest*)> m_exitRequested;
  zentrix::URL m_url;
  std::unique_ptr<nuvex::Component> m_component;
  DialogResult m_result;
  DialogRequest* m_below = nullptr;
  DialogRequest* m_above = nullptr;
  bool m_exiting = false;
  bool m_shown = false;
  bool m_out = false;
  bool m_cleanedUp = false;
  nuvex::Asset* m_dock;
  Dialog* m_dialog;
  nuvex::ConnectionId m_drawnConnection = 0;
  nuvex::ConnectionId m_cleanUpConnection = 0;
};

// Dialogs write to the navigation's channel.
void WriteDialogLog(int32_t level, const char16_t* text);

// A dialog's listeners get a counted script object, so that one kept past
// the clean-up still finds the request rather than freed memory.
void PushToLua(LuaCallContext& context, DialogRequest* request);

}  // namespace Velora
