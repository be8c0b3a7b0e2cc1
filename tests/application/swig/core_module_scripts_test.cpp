// The core module as the main movie's scripts use it: each script under
// lua/ is a table of cases run in the main movie's state of the shell,
// settled on its home page.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "foundation/base/optional.h"
#include "platform/nuvex/swig_object.h"
#include "services/common/time/time.h"
#include "swig/runtime/binding_values.h"
#include "tests/support/application/page_movie.h"

namespace {

class CoreModuleScriptTest : public velora::testing::PagesTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    StartOnHomeWithDialogs();
    PutXml("\\core.xml", u"<list kind='news' live='TRUE'><item id='1'>first</item><leaf/><item id='2'/></list>");
  }

  // A device file as XML documents are kept: UTF-16 little-endian with its mark.
  void PutXml(const std::string& name, const std::u16string& text) {
    std::ofstream file(device_.path() / "fs" / name.substr(1), std::ios::binary);
    file << "\xFF\xFE";
    for (char16_t unit : text) file << static_cast<char>(unit & 0xFF) << static_cast<char>(unit >> 8);
  }
};

// The movie's state reads no files of the test tree; the scripts are
// handed to it as text.
std::string Script(const std::string& name) {
  std::ifstream file(std::string(VELORA_SOURCE_DIR) + "/tests/application/swig/lua/" + name + ".lua");
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST_P(CoreModuleScriptTest, EveryCasePasses) {
  const std::string script = Script(GetParam());
  ASSERT_FALSE(script.empty()) << GetParam();
  RunLua(Script("cases"));
  RunLua("script_cases = (function()\n" + script + "\nend)()");
  EXPECT_EQ(Eval("run_cases(script_cases)"), "");
}

// The native values behind results that scripts get without a script class.
class CoreModuleValueTest : public CoreModuleScriptTest {
 protected:
  template <class T>
  const T& Value(const std::string& expression) {
    RunLua("value = " + expression);
    lua_State* L = Movie().GetLuaState();
    lua_getglobal(L, "value");
    const auto* object = static_cast<const nuvex::SwigObject*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    EXPECT_NE(object, nullptr) << expression;
    return *static_cast<const T*>(object->pointer);
  }
};

TEST_F(CoreModuleValueTest, TheFileTimeIsTheTimes) {
  RunLua("now = Time_GetNow()");
  lua_State* L = Movie().GetLuaState();
  lua_getglobal(L, "now");
  const int64_t want = velora::swig::ToObject<Velora::Services::Time>(L, -1)->GetFileTimeInt64();
  lua_pop(L, 1);
  EXPECT_GT(want, 0);
  EXPECT_EQ(Value<int64_t>("now:GetFileTimeInt64()"), want);
  EXPECT_EQ(Value<int64_t>("Time():GetFileTimeInt64()"), 0);
}

TEST_F(CoreModuleValueTest, ABooleanAttributeIsSetWithItsValue) {
  struct Case {
    const char* attribute;
    bool set;
    bool value;
  };
  for (const Case c : {Case{"live", true, true}, Case{"kind", true, false}, Case{"absent", false, false}}) {
    const auto& flag = Value<zentrix::optional<bool>>(
        std::string("XmlDocument_Create(URL('\\\\core.xml')):GetAttributeAsBool('") + c.attribute + "')");
    EXPECT_EQ(flag.set, c.set) << c.attribute;
    EXPECT_EQ(flag.value, c.value) << c.attribute;
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, CoreModuleScriptTest,
                         ::testing::Values("application", "input", "navigation", "softkey", "time", "xml"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
