/*
 * Declares to scripts the dialog manager and its events, dialogs, dialog requests and results,
 * dialog items and their collection, and the dialog type and exit-type enumerations. Each request
 * member, and the two manager calls that take a request, go through OnLiveRequest. It checks the
 * request argument first and raises a Lua error for one already cleaned up. Manager calls take the
 * request as argument 2; the request's own members take it as argument 1.
 */
#include "application/swig/dialog_bindings.h"

#include "application/pages/dialog_manager.h"
#include "swig/lists/collection_binding.h"

namespace Velora::bindings {
namespace {

using velora::swig::Dependent;
using velora::swig::FieldGetter;
using velora::swig::Method;

// A request once cleaned up is no longer the manager's: a script that kept
// it gets a Lua error instead of reaching it.
template <lua_CFunction Wrapper, int Index = 1>
int OnLiveRequest(lua_State* L) {
  const DialogRequest* request = velora::swig::ToObject<DialogRequest>(L, Index);
  // A null conversion passes through to Wrapper unchanged. luaL_error never returns, so Wrapper is
  // not reached for a cleaned-up request.
  if (request != nullptr && request->IsCleanedUp()) return luaL_error(L, "The dialog request has been cleaned up");
  return Wrapper(L);
}

// A copy for the script to own.
zentrix::URL DialogPath(Dialog& dialog) { return dialog.GetPath(); }
// Returns the localized title by value, the form the Title attribute and GetTitle share.
Velora::string ItemTitle(DialogItem& item) { return item.GetLocalizedTitle(); }

}  // namespace

void DeclareDialogClasses(velora::swig::Module& module) {
  // Manager methods bind directly, except the two completion calls, where the request is argument
  // 2 after the manager.
  module.Class<DialogManager>("DialogManager", "Velora::DialogManager")
      .Method<&DialogManager::GetDialog>("GetDialog")
      .Method<&DialogManager::GetDialogTree>("GetDialogTree")
      .Method<&DialogManager::CancelCurrentRequests>("CancelCurrentRequests")
      .Method<&DialogManager::CurrentlyShowingDialog>("CurrentlyShowingDialog")
      .Method("DialogInComplete", OnLiveRequest<Method<&DialogManager::DialogInComplete>, 2>)
      .Method("DialogOutComplete", OnLiveRequest<Method<&DialogManager::DialogOutComplete>, 2>)
      .Event<&DialogManager::OnTopDialogIn>("OnTopDialogIn")
      .Event<&DialogManager::OnTopDialogOut>("OnTopDialogOut")
      .Event<&DialogManager::OnDialogIn>("OnDialogIn")
      .Event<&DialogManager::OnDialogOut>("OnDialogOut");
  // URL is made read-only to scripts through SWIG_Lua_set_immutable and returns the same copy as
  // GetPath.
  module.Class<Dialog>("Dialog", "Velora::Dialog")
      .Method("GetPath", velora::swig::Function<&DialogPath>)
      .Attribute("URL", velora::swig::Function<&DialogPath>, SWIG_Lua_set_immutable);
  // Even reading OnShow or OnExit checks that the request is live, so a kept request cannot reach
  // its events after cleanup.
  module.Class<DialogRequest>("DialogRequest", "Velora::DialogRequest")
      .Method("GetURL", OnLiveRequest<Method<&DialogRequest::GetURL>>)
      .Attribute("URL", OnLiveRequest<Method<&DialogRequest::GetURL>>, SWIG_Lua_set_immutable)
      .Method("GetResult", OnLiveRequest<Method<&DialogRequest::GetResult, Dependent>>)
      .Attribute("Result", OnLiveRequest<Method<&DialogRequest::GetResult, Dependent>>, SWIG_Lua_set_immutable)
      .Method("Show", OnLiveRequest<Method<&DialogRequest::Show>>)
      .Method("Exit", OnLiveRequest<Method<&DialogRequest::Exit>>)
      .Method("GetType", OnLiveRequest<Method<&DialogRequest::GetType>>)
      .Method("GetDialog", OnLiveRequest<Method<&DialogRequest::GetDialog>>)
      .Attribute("OnShow", OnLiveRequest<FieldGetter<&DialogRequest::OnShow>>, SWIG_Lua_set_immutable)
      .Attribute("OnExit", OnLiveRequest<FieldGetter<&DialogRequest::OnExit>>, SWIG_Lua_set_immutable);
  // Exit type and user value are both readable and writable from scripts.
  module.Class<DialogResult>("DialogResult", "Velora::DialogResult")
      .Method<&DialogResult::GetExitType>("GetExitType")
      .Method<&DialogResult::SetExitType>("SetExitType")
      .Attribute<&DialogResult::GetExitType, &DialogResult::SetExitType>("ExitType")
      .Method<&DialogResult::GetUserValue>("GetUserValue")
      .Method<&DialogResult::SetUserValue>("SetUserValue")
      .Attribute<&DialogResult::GetUserValue, &DialogResult::SetUserValue>("UserValue");
  module.Class<DialogItem>("DialogItem", "Velora::DialogItem")
      .Method<&DialogItem::GetHasChildren>("GetHasChildren")
      .Attribute<&DialogItem::GetHasChildren>("HasChildren")
      .Method<&DialogItem::GetName>("GetName")
      .Attribute<&DialogItem::GetName>("Name")
      .Method("GetTitle", velora::swig::Function<&ItemTitle>)
      .Attribute("Title", velora::swig::Function<&ItemTitle>, SWIG_Lua_set_immutable)
      .Method<&DialogItem::GetChildren>("GetChildren");
  // Registers the collection type of DialogItem ahead of DialogItemCollection, which takes
  // ICollection<DialogItem> as its base.
  DeclareCollection<DialogItem>(module, "DialogItem", "Velora::DialogItem");
  module.Class<DialogItemCollection>("DialogItemCollection", "Velora::DialogItemCollection")
      .Base<ICollection<DialogItem>>();
  // Script names map to the enumerator values as listed; DialogExitType has three: OK, Cancel and
  // Other.
  module.Enumeration<DialogType>(
      "DialogType", "Velora::DialogType", {{"Custom", DialogType_Custom}, {"Simple", DialogType_Simple}});
  module.Enumeration<DialogExitType>(
      "DialogExitType",
      "Velora::DialogExitType",
      {{"OK", DialogExitType_OK}, {"Cancel", DialogExitType_Cancel}, {"Other", DialogExitType_Other}});
}

}  // namespace Velora::bindings
