// The core module as the main movie's scripts use it: each script under
// lua/ is a table of cases run in the main movie's state of the shell,
// settled on its home page.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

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

INSTANTIATE_TEST_SUITE_P(Scripts, CoreModuleScriptTest,
                         ::testing::Values("application", "input", "navigation", "softkey", "time", "xml"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
