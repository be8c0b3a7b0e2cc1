/*
 * Registers the Lua module shellnotifyicon_svc once and opens it for each state. The constructor,
 * InitializeShareMemory (as Initialize), SendEvent and the OnUpdate event are bound directly.
 * GetIconImage is bound by hand, so that each image given to a script carries a shared reference
 * of its own.
 */
#include "services/shell_notify_icon/swig/shell_notify_icon_script_module.h"

#include <memory>

#include "foundation/lua/lua_values.h"
#include "services/common/out_param_class.h"
#include "services/shell_notify_icon/shell_notify_icon.h"
#include "swig/runtime/binding_module.h"

namespace {

using Velora::Services::ShellNotifyIcon::CShellNotifyIcon;

// Release callback for the holder made in GetIconImage. Deleting the heap-held shared pointer
// drops the script's reference, and the image goes with its last reference.
void ReleaseImage(void* holder) { delete static_cast<std::shared_ptr<nuvex::Image>*>(holder); }

// The entry's image with a reference of the script's own, which outlives
// the next refresh; nil for an empty entry or another index.
int GetIconImage(lua_State* L) {
  const CShellNotifyIcon* icons = velora::swig::ToObject<CShellNotifyIcon>(L, 1);
  if (icons == nullptr) velora::swig::InvalidArgument(L, 1);
  std::shared_ptr<nuvex::Image> image = icons->GetIconImage(zentrix::ToUInt32(L, 2));
  if (!image) {
    lua_pushnil(L);
    return 1;
  }
  nuvex::Image* pointer = image.get();
  // Scripts see the raw pointer. The holder, a new heap copy of the shared pointer, keeps the
  // image alive after a refresh replaces the entry.
  SWIG_Lua_NewPointerObj(L,
                         pointer,
                         velora::swig::TypeOf<nuvex::Image>(),
                         1,
                         ReleaseImage,
                         new std::shared_ptr<nuvex::Image>(std::move(image)));
  return 1;
}

velora::swig::Module& ShellNotifyIconModule() {
  // Built on the first call only; every later open reuses the same module.
  static velora::swig::Module module = [] {
    velora::swig::Module m("shellnotifyicon_svc");
    DeclareOutParamBool(m);
    m.Class<nuvex::Image>("Image", "nuvex::Image");
    m.Class<CShellNotifyIcon>("CShellNotifyIcon", "Velora::Services::ShellNotifyIcon::CShellNotifyIcon")
        .Constructor<>()
        .Method<&CShellNotifyIcon::InitializeShareMemory>("Initialize")
        .Method("GetIconImage", GetIconImage)
        .Method<&CShellNotifyIcon::SendEvent>("SendEvent")
        .Event<&CShellNotifyIcon::OnUpdate>("OnUpdate");
    return m;
  }();
  return module;
}

}  // namespace

int luaopen_shellnotifyicon_svc(lua_State* L) { return ShellNotifyIconModule().Open(L); }
