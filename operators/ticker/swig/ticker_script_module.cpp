/*
 * Builds the Lua module "RSSReader_svc" once and opens it in each Lua state that asks for it. The
 * module exposes RSSInfo with every field readable and writable, the registry switch type, and one
 * class per ticker source. Each class wraps RSSReaderBase with the same four methods, a switch and
 * an event. Scripts see the class for library A under the name "RSSReader_API_KSTL".
 */
#include "operators/ticker/swig/ticker_script_module.h"

#include "operators/ticker/rss_reader_api.h"
#include "operators/ticker/rss_reader_api_kwl.h"
#include "operators/ticker/rss_reader_base.h"
#include "operators/ticker/rss_reader_registry.h"
#include "services/common/out_param_class.h"
#include "services/machine_status/swig/watched_value_class.h"
#include "swig/runtime/binding_module.h"

namespace {

using namespace Zeq::Services::RSSReader;

// Every field of the item is readable and writable.
template <auto Field>
auto ReadInfo(RSSInfo& info) {
  // Returns by value, so a script reads a copy of the field.
  return info.*Field;
}
template <auto Field>
void WriteInfo(RSSInfo& info, std::remove_cvref_t<decltype(std::declval<RSSInfo&>().*Field)> value) {
  info.*Field = value;
}

template <auto Field>
void InfoField(velora::swig::ClassBuilder<RSSInfo>& info, const char* name) {
  // The member-pointer template argument yields one getter and setter pair per field with no code
  // written per field.
  info.Attribute(name, velora::swig::Function<&ReadInfo<Field>>, velora::swig::Function<&WriteInfo<Field>>);
}

void DeclareInfo(velora::swig::Module& m) {
  // The slot records the binding in RSSInfo::s_pvSwigType, which GetScriptObject then uses to hand
  // items to scripts.
  auto info = m.Class<RSSInfo>("RSSInfo", "Zeq::Services::RSSReader::RSSInfo").Slot(&RSSInfo::s_pvSwigType);
  InfoField<&RSSInfo::strTitle>(info, "strTitle");
  InfoField<&RSSInfo::strDescription>(info, "strDescription");
  InfoField<&RSSInfo::strOtherInfo>(info, "strOtherInfo");
  InfoField<&RSSInfo::strImagePath>(info, "strImagePath");
  InfoField<&RSSInfo::nScrollSpeed>(info, "nScrollSpeed");
  InfoField<&RSSInfo::IsRed>(info, "IsRed");
  InfoField<&RSSInfo::iScrollTime>(info, "iScrollTime");
}

// The switch and the event are the reader's own members, which scripts may
// not replace: assigning one raises the immutable setter's own text rather
// than the runtime's "Attempt to set immutable variable" of read-only
// properties.
int ImmutableMember(lua_State* L) { return SWIG_Lua_set_immutable(L); }

template <class Reader>
void DeclareReader(velora::swig::Module& m, const char* scriptName, const char* nativeName) {
  using Base = RSSReaderBase<Reader>;
  // Scripts construct readers with no arguments. Both attributes read the reader's own members,
  // and assigning either one goes to ImmutableMember.
  m.Class<Base>(scriptName, nativeName)
      .template Constructor<>()
      .template Method<&Base::Init>("Init")
      .template Method<&Base::Start>("Start")
      .template Method<&Base::Stop>("Stop")
      .template Method<&Base::Launch>("Launch")
      .Attribute("EnableRSS", velora::swig::FieldGetter<&Base::EnableRSS, velora::swig::Dependent>, ImmutableMember)
      .Attribute("onMessageInfoChange",
                 velora::swig::FieldGetter<&Base::onMessageInfoChange, velora::swig::Dependent>,
                 ImmutableMember);
}

velora::swig::Module& TickerModule() {
  // The lambda runs once, on the first call, to initialise the static module.
  static velora::swig::Module module = [] {
    velora::swig::Module m("RSSReader_svc");
    m.UseEvents();
    // The switch type is declared once and serves all three reader classes, since Switch does not
    // depend on the reader type.
    Velora::Services::DeclareWatchedValue<RSSReaderBase<RSSReader_API>::Switch>(
        m, "registryvalue_unsignedint_bool", "Velora::Services::RegistryValue< unsigned int,bool >");
    DeclareInfo(m);
    DeclareReader<RSSReader_API>(
        m, "RSSReader_API_KSTL", "Zeq::Services::RSSReader::RSSReaderBase< Zeq::Services::RSSReader::RSSReader_API >");
    DeclareReader<RSSReader_API_KWL>(
        m,
        "RSSReader_API_KWL",
        "Zeq::Services::RSSReader::RSSReaderBase< Zeq::Services::RSSReader::RSSReader_API_KWL >");
    DeclareReader<RSSReader_Registry>(
        m,
        "RSSReader_Registry",
        "Zeq::Services::RSSReader::RSSReaderBase< Zeq::Services::RSSReader::RSSReader_Registry >");
    DeclareOutParamBool(m);
    return m;
  }();
  return module;
}

}  // namespace

// Lua's loader entry point; every state opens the same module object.
int luaopen_RSSReader_svc(lua_State* L) { return TickerModule().Open(L); }
