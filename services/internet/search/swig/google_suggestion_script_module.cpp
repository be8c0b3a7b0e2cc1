/*
 * Builds the script binding module once and opens it into a Lua state. The module exposes the
 * suggestion list object, its string lists, and the out-parameter and watched-value classes they
 * use. It is made on first use in a function-local static, and every later open reuses it.
 */
#include "services/internet/search/swig/google_suggestion_script_module.h"

#include "foundation/lua/lua_values.h"
#include "services/common/out_param_class.h"
#include "services/internet/search/list_get.h"
#include "services/internet/search/str_collection.h"
#include "services/machine_status/swig/watched_value_class.h"
#include "swig/runtime/binding_module.h"

namespace {

using Velora::Services::DeclareWatchedValue;
using Velora::Services::google_suggestion::ListGet;
using Velora::Services::google_suggestion::StrCollection;
using StringList = Velora::SimpleCollection<Velora::string>;

// The text at the index, nil outside the list.
int ItemText(lua_State* L) {
  StringList* list = velora::swig::ToObject<StringList>(L, 1);
  // Anything other than a string list in argument 1 is reported as an invalid first argument.
  if (list == nullptr) velora::swig::InvalidArgument(L, 1);
  // Argument 2 is the index. GetItem's null for an index outside the list becomes the nil below.
  const Velora::string* text = list->GetItem(zentrix::ToUInt32(L, 2));
  if (text == nullptr) {
    lua_pushnil(L);
  } else {
    zentrix::PushString(L, *text);
  }
  return 1;
}

uint32_t Count(StringList& list) { return list.GetCount(); }

// The switches are the object's own fields, which scripts may not replace.
int ImmutableField(lua_State* L) { return SWIG_Lua_set_immutable(L); }

velora::swig::Module& GoogleSuggestionModule() {
  // The lambda runs during the static's initialization, which the language runs once even when
  // several threads open the module at the same time.
  static velora::swig::Module module = [] {
    using velora::swig::Function;
    velora::swig::Module m("google_suggestion_svc");
    DeclareOutParamBool(m);
    DeclareWatchedValue<ListGet::Switch>(
        m, "registryvalue_unsignedint", "Velora::Services::RegistryValue< unsigned int >");
    m.Class<StringList>("simplecollection_string", "Velora::SimpleCollection< Velora::string >")
        .Constructor<>()
        .Method("GetCount", Function<&Count>)
        .Method("GetItem", ItemText)
        .Method<&StringList::AddItem>("AddItem");
    // StrCollection adds only a constructor. GetCount, GetItem and AddItem reach it through
    // Base<StringList>().
    m.Class<StrCollection>("StrCollection", "Velora::Services::google_suggestion::StrCollection")
        .Base<StringList>()
        .Constructor<>();
    m.Class<ListGet>("ListGet", "Velora::Services::google_suggestion::ListGet")
        .Constructor<>()
        .Method<&ListGet::GetHistoryCount>("GetHistoryCount")
        .Method<&ListGet::GetSuggestionCount>("GetSuggestionCount")
        .Method<&ListGet::Query>("Query")
        .Method<&ListGet::GetCollection>("GetCollection")
        .Method<&ListGet::ClearFile>("ClearFile")
        .Method<&ListGet::GoToGoogle>("GoToGoogle")
        .Method<&ListGet::MoreFromGoogle>("MoreFromGoogle")
        .Method<&ListGet::HasHistory>("HasHistory")
        .Method<&ListGet::GoogleSearch>("GoogleSearch")
        .Attribute("EnableHistory", velora::swig::FieldGetter<&ListGet::EnableHistory>, ImmutableField)
        .Attribute("EnableSuggest", velora::swig::FieldGetter<&ListGet::EnableSuggest>, ImmutableField)
        .Event<&ListGet::OnComplete>("OnComplete");
    return m;
  }();
  return module;
}

}  // namespace

// Follows Lua's luaopen_ naming, so loading "google_suggestion_svc" finds this entry point. It
// returns what Module::Open pushes.
int luaopen_google_suggestion_svc(lua_State* L) { return GoogleSuggestionModule().Open(L); }
