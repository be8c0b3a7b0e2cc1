/*
 * Builds the Lua module call_log_database_svc once and opens it into each Lua state that asks for
 * it. The module exposes the call log store with its last-number-of-calls setting, the call log
 * condition with a number-only SetCondition and four filter constants, the entries with their
 * fields and linked contact, and a wrapper for an optional contact. Entries are also exposed in
 * collection and generator forms. DeclareStore runs before DeclareEntries.
 */
#include "services/contacts/swig/call_log_script_module.h"

#include "services/common/database/database_classes.h"
#include "services/contacts/call_log_database.h"
#include "services/contacts/call_log_where_condition.h"
#include "swig/lists/collection_binding.h"
#include "swig/lists/generator_binding.h"

namespace {

using Velora::database::CallLogContact;
using Velora::database::CallLogDatabase;
using Velora::database::CallLogWhereCondition;
using Velora::database::IDatabase;
using Velora::database::Operator;
using Velora::services::contacts::PoomContact;
using velora::swig::Function;
using OptionalContact = zentrix::optional<PoomContact*>;

// Always the number form: a value Lua cannot make a number of counts as 0
// (the filter All), whatever its type.
void SetCondition(CallLogWhereCondition& condition, Velora::string field, Operator::Value op, int32_t value) {
  condition.SetCondition(field, op, value);
}

bool HasContact(OptionalContact& contact) { return contact.set; }

// The contact with a reference of its own, so that it outlives the entry's
// result if the script keeps it longer.
boost::intrusive_ptr<PoomContact> ContactOf(OptionalContact& contact) { return contact.set ? contact.value : nullptr; }

void DeclareStore(velora::swig::Module& m) {
  Velora::database::bindings::DeclareDatabaseClasses<CallLogContact>(
      m, "CallLogContact", "Velora::database::CallLogContact");
  // LastNumberOfCalls is exposed both as two methods and as one attribute over the same getter and
  // setter.
  m.Class<CallLogDatabase>("CallLogDatabase", "Velora::database::CallLogDatabase")
      .Base<IDatabase<CallLogContact>>()
      .Constructor<>()
      .Method<&CallLogDatabase::DeleteAll>("DeleteAll")
      .Method<&CallLogDatabase::GetLastNumberOfCalls>("GetLastNumberOfCalls")
      .Method<&CallLogDatabase::SetLastNumberOfCalls>("SetLastNumberOfCalls")
      .Attribute<&CallLogDatabase::GetLastNumberOfCalls, &CallLogDatabase::SetLastNumberOfCalls>("LastNumberOfCalls");
  // Beyond its base, the condition class gets only SetCondition; its filters are the constants
  // below.
  m.Class<CallLogWhereCondition>("CallLogWhereCondition", "Velora::database::CallLogWhereCondition")
      .Base<Velora::database::IWhereCondition>()
      .Constructor<>()
      .Method("SetCondition", Function<&SetCondition>);
  // Constants only: the enumeration's script name is the condition's class.
  m.EnumerationValue("CallLogWhereCondition", "All", CallLogWhereCondition::All);
  m.EnumerationValue("CallLogWhereCondition", "Missed", CallLogWhereCondition::Missed);
  m.EnumerationValue("CallLogWhereCondition", "Incoming", CallLogWhereCondition::Incoming);
  m.EnumerationValue("CallLogWhereCondition", "Outgoing", CallLogWhereCondition::Outgoing);
}

void DeclareEntries(velora::swig::Module& m) {
  // Lets a script test an optional contact with HasValue before calling GetValue, which gives null
  // when no contact is set.
  m.Class<OptionalContact>("optionalPoomContact_p", "zentrix::optional<Velora::services::contacts::PoomContact * >")
      .Method("HasValue", Function<&HasContact>)
      .Method("GetValue", Function<&ContactOf>);
  m.Class<CallLogContact>("CallLogContact", "Velora::database::CallLogContact")
      .Method<&CallLogContact::GetStartTime>("GetStartTime")
      .Method<&CallLogContact::GetEndTime>("GetEndTime")
      .Method<&CallLogContact::IOMMissedCall>("IOMMissedCall")
      .Method<&CallLogContact::IOMIncomingCall>("IOMIncomingCall")
      .Method<&CallLogContact::IOMOutgoingCall>("IOMOutgoingCall")
      .Method<&CallLogContact::GetOutgoing>("GetOutgoing")
      .Method<&CallLogContact::GetConnected>("GetConnected")
      .Method<&CallLogContact::GetEnded>("GetEnded")
      .Method<&CallLogContact::GetRoaming>("GetRoaming")
      .Method<&CallLogContact::GetNumber>("GetNumber")
      .Method<&CallLogContact::GetName>("GetName")
      .Method<&CallLogContact::GetNameType>("GetNameType")
      .Method<&CallLogContact::GetNote>("GetNote")
      .Method<&CallLogContact::GetPoomContact>("GetPoomContact");
  // Entries are also exposed as a collection and as a generator, under the same script and C++
  // names.
  Velora::bindings::DeclareCollection<CallLogContact>(m, "CallLogContact", "Velora::database::CallLogContact");
  Velora::bindings::GeneratorBinding<CallLogContact>::Declare(m, "CallLogContact", "Velora::database::CallLogContact");
}

velora::swig::Module& CallLogModule() {
  // Built on the first call only: the local static is initialised once, and every later call
  // returns the same module.
  static velora::swig::Module module = [] {
    velora::swig::Module m("call_log_database_svc");
    DeclareStore(m);
    DeclareEntries(m);
    return m;
  }();
  return module;
}

}  // namespace

// The Lua entry point. Each state that opens it gets the shared module, and Open's return is
// passed back to Lua.
int luaopen_call_log_database_svc(lua_State* L) { return CallLogModule().Open(L); }
