/*
 * Describes the module's two classes once, in a function-local static built on the first call, so
 * every Open into a Lua state reuses the same description. WebURL is declared with URL as its
 * base.
 */
#include "swig/url/url_script_module.h"

#include "foundation/url/url.h"
#include "foundation/url/web_url.h"
#include "swig/runtime/binding_module.h"

namespace {

velora::swig::Module& UrlModule() {
  static velora::swig::Module module = [] {
    velora::swig::Module m("url");
    m.Class<zentrix::URL>("URL", "zentrix::URL")
        .Constructor<const Velora::string&>()
        .Method<&zentrix::URL::ToString>("ToString");
    m.Class<zentrix::WebURL>("WebURL", "zentrix::WebURL").Base<zentrix::URL>().Constructor<const Velora::string&>();
    return m;
  }();
  return module;
}

}  // namespace

int luaopen_url(lua_State* L) { return UrlModule().Open(L); }
