#include "foundation/xml/xml_lua_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "foundation/xml/xml_document.h"
#include "foundation/xml/xml_nesting.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/lua_state_fixture.h"

namespace {

using zentrix::XmlDocument;

std::string Utf16File(std::u16string_view text) {
  std::string bytes("\xFF\xFE", 2);
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

// A table written out with its keys sorted, strings quoted, so that the
// whole shape is compared at once.
constexpr char kDump[] = R"(
function dump(v)
  if type(v) == "string" then return string.format("%q", v) end
  if type(v) ~= "table" then return tostring(v) end
  local keys = {}
  for k in pairs(v) do keys[#keys + 1] = k end
  table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
  local parts = {}
  for _, k in ipairs(keys) do
    local key = type(k) == "number" and "[" .. k .. "]" or k
    parts[#parts + 1] = key .. "=" .. dump(v[k])
  end
  return "{" .. table.concat(parts, ",") .. "}"
end
)";

std::u16string Deep(int levels) {
  std::u16string text;
  for (int i = 0; i < levels; ++i) text += u"<a>";
  for (int i = 0; i < levels; ++i) text += u"</a>";
  return text;
}

class XmlLuaTableTest : public velora::testing::LuaStateTest {
 protected:
  XmlLuaTableTest() { Run(kDump); }

  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(device_.path() / "fs" / name, std::ios::binary) << bytes;
  }

  // Converts the file into the global table `t` and answers its dump.
  std::string Convert(const std::u16string& text) {
    Put("data.xml", Utf16File(text));
    const int top = lua_gettop(L);
    XmlDocument::ToLuaTable(u"\\data.xml", Global("t"));
    EXPECT_EQ(lua_gettop(L), top);
    return Eval("dump(t)");
  }

  velora::testing::TempDeviceRoot device_;
};

TEST_F(XmlLuaTableTest, ElementsBecomeNestedTablesOfStrings) {
  const struct {
    const char* name;
    std::u16string xml;
    std::string table;
  } cases[] = {
      {"Chinese text and attributes",
       u"<配置 标题=\"中文\">\r\n  <项>你好</项>\r\n</配置>",
       R"({配置={_attribs={标题="中文"},_value="",项={_value="你好"}}})"},
      {"one item stays a plain table", u"<r><item>x</item></r>", R"({r={_value="",item={_value="x"}}})"},
      {"two items become a list",
       u"<r><item>1</item><item>2</item></r>",
       R"({r={_value="",item={[1]={_value="1"},[2]={_value="2"},_count=2}}})"},
      {"three items become a list of three",
       u"<r><item>1</item><other/><item>2</item><item a=\"b\"/></r>",
       R"({r={_value="",item={[1]={_value="1"},[2]={_value="2"},[3]={_attribs={a="b"},_value=""},_count=3},)"
       R"(other={_value=""}}})"},
      {"text and children",
       u"<a x=\"1\">text<b>one</b>tail<b>two</b></a>",
       R"({a={_attribs={x="1"},_value="text",b={[1]={_value="one"},[2]={_value="two"},_count=2}}})"},
      {"numbers stay strings", u"<n v=\"42\">7</n>", R"({n={_attribs={v="42"},_value="7"}})"},
      {"a repeated attribute keeps its last value", u"<a x=\"1\" x=\"2\"/>", R"({a={_attribs={x="2"},_value=""}})"},
      {"comments, CDATA and declarations are skipped",
       u"<?xml version=\"1.0\"?><r><!-- c --><![CDATA[raw]]><k/></r>",
       R"({r={_value="",k={_value=""}}})"},
      {"reserved names are left out",
       u"<r><e>v<_value>x</_value><_attribs/><_count>9</_count></e><e/></r>",
       R"({r={_value="",e={[1]={_value="v"},[2]={_value=""},_count=2}}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Run("t = {}");
    EXPECT_EQ(Convert(c.xml), c.table);
  }
}

TEST_F(XmlLuaTableTest, EntriesAlreadyInTheTableBecomeListsOrAreReplaced) {
  const struct {
    const char* name;
    const char* before;
    std::string after;
  } cases[] = {
      {"a table", "t = {r = {old = 'yes'}}", R"({r={[1]={old="yes"},[2]={_value="v"},_count=2}})"},
      {"a list", "t = {r = {_count = 1, [1] = 'old'}}", R"({r={[1]="old",[2]={_value="v"},_count=2}})"},
      {"a table whose _count is no number",
       "t = {r = {_count = 'x'}}",
       R"({r={[1]={_count="x"},[2]={_value="v"},_count=2}})"},
      {"a string", "t = {r = 'old'}", R"({r={_value="v"}})"},
      {"a metatable that refuses writes",
       "t = setmetatable({}, {__newindex = function() error('no') end, __index = function() error('no') end})",
       R"({r={_value="v"}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Run(c.before);
    EXPECT_EQ(Convert(u"<r>v</r>"), c.after);
  }
}

TEST_F(XmlLuaTableTest, FailuresLeaveTheTableUntouched) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"no byte order mark", Utf16File(u"<r/>").substr(2)},
      {"only white space", Utf16File(u"  \r\n")},
      {"malformed", Utf16File(u"<r><a></r>")},
      {"too deep", Utf16File(Deep(zentrix::kMaxXmlNesting + 1))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Run("t = {keep = 1}");
    Put("bad.xml", c.bytes);
    XmlDocument::ToLuaTable(u"\\bad.xml", Global("t"));
    EXPECT_EQ(Eval("dump(t)"), "{keep=1}");
  }
  Run("t = {keep = 1}");
  XmlDocument::ToLuaTable(u"\\absent.xml", Global("t"));
  EXPECT_EQ(Eval("dump(t)"), "{keep=1}");
}

TEST_F(XmlLuaTableTest, OnlyALiveTableIsFilled) {
  Put("data.xml", Utf16File(u"<r/>"));
  Run("n = 5");
  const int top = lua_gettop(L);
  XmlDocument::ToLuaTable(u"\\data.xml", Global("n"));
  XmlDocument::ToLuaTable(u"\\data.xml", LuaFunction());
  LuaFunction released = Global("t");
  released.Release();
  XmlDocument::ToLuaTable(u"\\data.xml", released);
  EXPECT_EQ(lua_gettop(L), top);
  EXPECT_EQ(Eval("n"), "5");
}

}  // namespace
