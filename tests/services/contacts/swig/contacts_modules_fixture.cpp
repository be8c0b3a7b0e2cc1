/*
 * Seeds the shell's contact store and call log for the module tests, and runs Lua case scripts in
 * the main movie's state. SetUp registers the two service modules before Start, so the movies the
 * shell starts get them. It then stores two contacts and pumps messages until the favourites list
 * counts Anna. Last, it adds four calls and loads the shared run_cases helpers. RunCases wraps a
 * script's text in a function, so the case table it returns becomes script_cases, and then
 * evaluates run_cases on it. TakePendingException takes the exception a failed native call parked
 * in the Lua state's call context and clears it there.
 */
#include "tests/services/contacts/swig/contacts_modules_fixture.h"

#include <array>
#include <fstream>
#include <sstream>

#include "application/pages/movie_script_state.h"
#include "platform/lua/call_context.h"
#include "platform/phone/call_log_table.h"
#include "services/contacts/poom_database.h"
#include "services/contacts/swig/call_log_script_module.h"
#include "services/contacts/swig/contacts_script_module.h"
#include "tests/support/message_pump.h"

namespace velora::testing {
namespace {

namespace contacts = Velora::services::contacts;

constexpr std::array kModules{
    Velora::ServiceModule{"contacts_database_svc", &luaopen_contacts_database_svc},
    Velora::ServiceModule{"call_log_database_svc", &luaopen_call_log_database_svc},
};

// The path is resolved against VELORA_SOURCE_DIR; a file that cannot be opened yields an empty
// string, which RunCases reports.
std::string Source(const std::string& relative) {
  std::ifstream file(std::string(VELORA_SOURCE_DIR) + "/" + relative);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void StoreContact(std::initializer_list<std::pair<contacts::ContactPropertyID, const char16_t*>> values,
                  bool favorite) {
  boost::intrusive_ptr<contacts::PoomContact> contact(new contacts::PoomContact(nullptr));
  std::vector<contacts::ContactProperty> properties;
  for (const auto& [id, text] : values) {
    properties.emplace_back(id);
    properties.back().SetString(text);
  }
  contacts::ContactPropertyCollection batch;
  for (auto& property : properties) batch.AddProperty(&property);
  // The result is not checked: with no item yet the values stay modified, and Insert stores them.
  contact->SetProps(&batch);
  ASSERT_EQ(contacts::PoomDatabase::Instance()->Insert(contact.get()),
            Velora::database::DatabaseOperationResult::Success);
  // The favourite flag is set only after Insert, once the contact has an item to write it to.
  if (favorite) contact->SetZeqFavorite(true);
}

}  // namespace

void ContactsModulesTest::AddCall(FILETIME start, IOM direction, const char16_t* number) {
  CALLLOGENTRY entry;
  entry.ftStartTime = start;
  // FILETIME counts 100 ns units, so 600000000 of them are 60 seconds.
  entry.ftEndTime = start + 600000000;  // a minute
  entry.iom = direction;
  if (number != nullptr) entry.pszNumber = number;
  ASSERT_TRUE(phone::CallLogTable::Current()->Add(entry));
}

void ContactsModulesTest::SetUp() {
  Velora::SetServiceModules(kModules);
  Start();
  StoreContact({{contacts::FirstName, u"Anna"},
                {contacts::LastName, u"Bell"},
                {contacts::CompanyName, u"Zeq"},
                {contacts::MobileTelephoneNumber, u"+49 30 111"}},
               true);
  StoreContact({{contacts::LastName, u"Bo"}, {contacts::HomeTelephoneNumber, u"+49 30 222"}}, false);
  // The favourites' live list learns of Anna from the store's messages.
  ASSERT_TRUE(PumpUntil([] { return contacts::PoomDatabase::Instance()->GetFavorite()->GetCount() == 1; }));
  // The start times fall as the calls are added, so the first call added is the newest;
  // 40000000000 units are 4000 seconds.
  AddCall(40000000000, IOM_OUTGOING, u"+4930111");
  AddCall(30000000000, IOM_MISSED, u"555 0100");
  AddCall(20000000000, IOM_INCOMING, nullptr);
  AddCall(10000000000, IOM_MISSED, u"+4930222");
  RunLua(Source("tests/application/swig/lua/cases.lua"));
}

std::string ContactsModulesTest::RunCases(const std::string& script) {
  const std::string text = Source("tests/services/contacts/swig/lua/" + script + ".lua");
  EXPECT_FALSE(text.empty()) << script;
  RunLua("script_cases = (function()\n" + text + "\nend)()");
  return Eval("run_cases(script_cases)");
}

std::exception_ptr ContactsModulesTest::TakePendingException() {
  LuaCallContext* context = lua_getawesomedata(Movie().GetLuaState());
  // std::exchange hands back the parked exception and leaves null behind, so a second call answers
  // null.
  return context != nullptr ? std::exchange(context->pendingException, nullptr) : nullptr;
}

}  // namespace velora::testing
