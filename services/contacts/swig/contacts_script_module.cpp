/*
 * Builds the script module "contacts_database_svc" once, on first open, and opens it into each Lua
 * state that asks for it. The module gathers the contact store with its condition and sort
 * classes, the contact class, the property classes, the database and list classes over contacts,
 * and the generators over contacts and over properties. It also holds the property-id enumeration
 * and the two property result classes.
 */
#include "services/contacts/swig/contacts_script_module.h"

#include "services/common/database/database_classes.h"
#include "services/contacts/poom_database.h"
#include "services/contacts/poom_sort_by.h"
#include "services/contacts/poom_where_condition.h"
#include "services/contacts/swig/contact_class.h"
#include "services/contacts/swig/contact_property_classes.h"
#include "swig/lists/collection_binding.h"
#include "swig/lists/generator_binding.h"

namespace {

namespace contacts = Velora::services::contacts;
using Velora::database::IDatabase;

// Each id's constant, from the one list of ids.
constexpr std::pair<const char*, contacts::ContactPropertyID> kPropertyIds[] = {
#define VELORA_PROPERTY_ID_CONSTANT(name, number) {#name, contacts::name},
    VELORA_CONTACT_PROPERTY_IDS(VELORA_PROPERTY_ID_CONSTANT)
#undef VELORA_PROPERTY_ID_CONSTANT
};

void DeclareStore(velora::swig::Module& m) {
  using Store = contacts::PoomDatabase;
  using Database = IDatabase<contacts::PoomContact>;
  // Scripts reach the store through the static Instance and get no constructor for it; its three
  // events report contact changes, creations and deletions.
  m.Class<Store>("ContactDatabase", "Velora::services::contacts::PoomDatabase")
      .Base<Database>()
      .Static<&Store::Instance>("Instance")
      .Method<&Store::GetFavorite>("GetFavorite")
      .Method<&Store::GetContactByID>("GetContactByID")
      .Method<&Store::GetContactByNumber>("GetContactByNumber")
      .Method<&Store::PickContact>("PickContact")
      .Method<&Store::SaveNumberToContact>("SaveNumberToContact")
      .Event<&Store::OnContactChanged>("OnContactChanged")
      .Event<&Store::OnContactCreated>("OnContactCreated")
      .Event<&Store::OnContactDeleted>("OnContactDeleted");
  // Scripts may create an empty where condition and pass it wherever the database's condition
  // interface is expected.
  m.Class<contacts::PoomWhereCondition>("ContactWhereCondition", "Velora::services::contacts::PoomWhereCondition")
      .Base<Velora::database::IWhereCondition>()
      .Constructor<>();
  // No constructor is declared, so scripts cannot create one.
  m.Class<contacts::PoomSortBy>("ContactSortBy", "Velora::services::contacts::PoomSortBy")
      .Base<Velora::database::ISortBy>();
}

void DeclareContactLists(velora::swig::Module& m) {
  Velora::database::bindings::DeclareDatabaseClasses<contacts::PoomContact>(
      m, "PoomContact", "Velora::services::contacts::PoomContact");
  // A contact read from a list holds a reference of its own: the list may
  // rebuild or reset while a script keeps it.
  Velora::bindings::DeclareCollection<contacts::PoomContact, velora::swig::CountedDependent>(
      m, "PoomContact", "Velora::services::contacts::PoomContact");
  Velora::bindings::GeneratorBinding<contacts::PoomContact>::Declare(
      m, "PoomContact", "Velora::services::contacts::PoomContact");
  Velora::bindings::GeneratorBinding<contacts::ContactProperty>::Declare(
      m, "ContactProperty", "Velora::services::contacts::ContactProperty");
}

velora::swig::Module& ContactsModule() {
  // The lambda runs only once, at the first call, so every later open shares the same
  // declarations.
  static velora::swig::Module module = [] {
    velora::swig::Module m("contacts_database_svc");
    DeclareStore(m);
    contacts::bindings::DeclareContactClass(m);
    contacts::bindings::DeclarePropertyClasses(m);
    DeclareContactLists(m);
    m.Enumeration<contacts::ContactPropertyID>(
        "ContactPropertyID", "Velora::services::contacts::ContactPropertyID", std::span(kPropertyIds));
    m.Class<contacts::GetPropertyResult::Value>("GetPropertyResult", "Velora::services::contacts::GetPropertyResult");
    m.Class<contacts::SetPropertyResult::Value>("SetPropertyResult", "Velora::services::contacts::SetPropertyResult");
    return m;
  }();
  return module;
}

}  // namespace

// Returns what the module's Open returns for this state.
int luaopen_contacts_database_svc(lua_State* L) { return ContactsModule().Open(L); }
