// The contacts and call-log modules as a movie's scripts use them: each
// script under lua/ is a table of cases run in the main movie's state; the
// cases that need the native side (an exception a script's call left
// behind, a list rebuilt by the store's change messages) are here.
#include <gtest/gtest.h>

#include <string>

#include "foundation/base/exception.h"
#include "services/contacts/poom_database.h"
#include "tests/services/contacts/swig/contacts_modules_fixture.h"
#include "tests/support/message_pump.h"

namespace {

using velora::testing::ContactsModulesTest;

class ContactsModuleScriptTest : public ContactsModulesTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ContactsModuleScriptTest, EveryCasePasses) { EXPECT_EQ(RunCases(GetParam()), ""); }

INSTANTIATE_TEST_SUITE_P(Scripts, ContactsModuleScriptTest, ::testing::Values("contacts", "call_log"),
                         [](const auto& info) { return std::string(info.param); });

struct RefusalCase {
  const char* label;
  const char* call;
  const char16_t* message;
};

class CallLogRefusalTest : public ContactsModulesTest, public ::testing::WithParamInterface<RefusalCase> {};

// The script gets a Lua error; the exception itself waits for the native
// caller, which re-throws it once the script's protected call is over.
TEST_P(CallLogRefusalTest, TheScriptsErrorCarriesTheStoresException) {
  RunLua("require 'call_log_database_svc'\ncondition = CallLogWhereCondition()");
  EXPECT_EQ(Eval(std::string("select(2, pcall(function() ") + GetParam().call + " end))"), "Unknown exception");
  const std::exception_ptr pending = TakePendingException();
  ASSERT_TRUE(pending);
  try {
    std::rethrow_exception(pending);
  } catch (const Velora::Exception& e) {
    EXPECT_EQ(std::u16string(e.GetMessage().c_str()), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, CallLogRefusalTest,
    ::testing::Values(RefusalCase{"AnotherOperator", "condition:SetCondition('Filter', 1, 2)", u"Unexpected Operator"},
                      RefusalCase{"AnotherField",
                                  "condition:SetCondition('Direction', 0, 2)",
                                  u"Unexpected FieldName for CallLog Queries"},
                      RefusalCase{"AJoin",
                                  "condition:Join(0, CallLogWhereCondition())",
                                  u"Join Condition Not Supported in CallLog Queries"}),
    [](const auto& info) { return std::string(info.param.label); });

// A list's reset (another contact made a favourite) replaces the contact
// objects of its rows; a script's contact from before stays its own.
TEST_F(ContactsModulesTest, AContactIsKeptAcrossACollectionReset) {
  RunLua(R"lua(
    require 'contacts_database_svc'
    local store = ContactDatabase_Instance()
    favorites = store:GetFavorite()
    kept = favorites:GetItem(0)
    resets = 0
    favorites.CollectionReset:Connect(function() resets = resets + 1 end)
    store:GetContactByNumber('+4930222'):SetZeqFavorite(true)
  )lua");
  ASSERT_TRUE(velora::testing::PumpUntil([this] { return Eval("resets") != "0"; }));
  RunLua("collectgarbage('collect')");
  EXPECT_EQ(Eval("favorites:GetCount()"), "2");
  EXPECT_EQ(Eval("kept.FirstName:GetValue()"), "Anna");
}

}  // namespace
