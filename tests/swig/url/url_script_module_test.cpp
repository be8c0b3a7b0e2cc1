// Scripts name places with URL and WebURL objects made from texts.
#include <gtest/gtest.h>

#include <string>

#include "swig/url/url_script_module.h"
#include "tests/support/foundation/lua_state_fixture.h"

namespace {

struct TextCase {
  const char* label;
  const char* expression;
  const char* text;
};

class UrlScriptModuleTest : public velora::testing::LuaStateTest, public ::testing::WithParamInterface<TextCase> {
 protected:
  UrlScriptModuleTest() { luaopen_url(L); }
};

TEST_P(UrlScriptModuleTest, AnObjectWritesItsPlaceBack) { EXPECT_EQ(Eval(GetParam().expression), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Texts, UrlScriptModuleTest,
    ::testing::Values(
        TextCase{"Page", "URL('Velora://Dialogs\\\\confirm.dialog'):ToString()", "Velora://Dialogs\\confirm.dialog"},
        // Query values are kept in the order of their keys.
        TextCase{"PageQuery", "URL('Velora://a.page?z=1&a=2'):ToString()", "Velora://a.page?a=2&z=1"},
        TextCase{"WithoutScheme", "URL('Velora://a.page?z=1'):ToString(1)", "a.page?z=1"},
        TextCase{"WithoutSchemeAndQuery", "URL('Velora://a.page?z=1'):ToString(3)", "a.page"},
        TextCase{"Empty", "URL(''):ToString()", ""},
        TextCase{"Web", "WebURL('http://host:8080/x?q=1'):ToString()", "http://host:8080/x?q=1"},
        // A web address is written with the port it is asked on.
        TextCase{"WebDefaultPort", "WebURL('http://host/x'):ToString()", "http://host:80/x"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.label); });

}  // namespace
