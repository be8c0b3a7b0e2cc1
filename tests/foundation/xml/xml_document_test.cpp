#include "foundation/xml/xml_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/xml/xml_nesting.h"
#include "platform/ce/text.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/utf8.h"

namespace {

using zentrix::XmlDocument;
using zentrix::XmlNode;

// The bytes of a UTF-16 little-endian file, with or without its mark.
std::string Utf16File(std::u16string_view text, bool mark = true) {
  std::string bytes = mark ? std::string("\xFF\xFE", 2) : std::string();
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

XmlNode Parse(const std::string& bytes) {
  return XmlDocument::Parse({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

using velora::testing::Utf8;

std::u16string Nested(int depth, std::u16string_view open, std::u16string_view innermost = u"") {
  std::u16string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += innermost;
  for (int i = 0; i < depth; ++i) text += u"</a>";
  return text;
}

std::u16string Siblings(int count) {
  std::u16string text;
  for (int i = 0; i < count; ++i) text += u"<b k='v'/><c>x</c>";
  return text;
}

class XmlDocumentTest : public velora::testing::DeviceTest {
 protected:
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(device_.path() / "fs" / name, std::ios::binary) << bytes;
  }
};

TEST_F(XmlDocumentTest, ReadsChineseTextAndAttributesFromAUtf16File) {
  Put("config.xml",
      Utf16File(u"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n"
                u"<!-- settings -->\r\n"
                u"<配置 标题=\"中文设置\">\r\n"
                u"  <项 名=\"一\">你好，世界</项>\r\n"
                u"</配置>\r\n"));
  const XmlNode root = XmlDocument::Create(u"\\CONFIG.xml");
  ASSERT_TRUE(root.IsValid());
  EXPECT_EQ(Utf8(root.GetName()), "配置");
  EXPECT_EQ(Utf8(root.GetAttributeAsString(u"标题").value), "中文设置");
  const XmlNode item = root.GetChild(u"项");
  ASSERT_TRUE(item.IsValid());
  EXPECT_EQ(Utf8(item.GetValue()), "你好，世界");
  EXPECT_EQ(Utf8(item.GetAttributeAsString(u"名").value), "一");
}

TEST_F(XmlDocumentTest, FilesThatCannotBeReadGiveAnInvalidNode) {
  std::filesystem::create_directories(device_.path() / "fs" / "folder");
  Put("empty.xml", "");
  EXPECT_FALSE(XmlDocument::Create(u"\\absent.xml").IsValid());
  EXPECT_FALSE(XmlDocument::Create(u"\\folder").IsValid());
  EXPECT_FALSE(XmlDocument::Create(u"\\empty.xml").IsValid());
}

TEST(XmlDocumentBytesTest, OnlyUtf16LittleEndianTextWithAByteOrderMarkParses) {
  const std::u16string text = u"<r a=\"1\"/>";
  const struct {
    const char* name;
    std::string bytes;
    bool valid;
  } cases[] = {
      {"with mark", Utf16File(text), true},
      {"odd final byte ignored", Utf16File(text) + "x", true},
      {"without mark", Utf16File(text, false), false},
      {"UTF-8", "<r a=\"1\"/>", false},
      {"UTF-8 with its mark", "\xEF\xBB\xBF<r a=\"1\"/>", false},
      {"big-endian", std::string("\xFE\xFF\0<\0r\0/\0>", 10), false},
      {"one byte", "<", false},
      {"mark only", "\xFF\xFE", false},
      {"mark and white space", Utf16File(u" \r\n\t"), false},
      {"unclosed element", Utf16File(u"<r><a></r"), false},
      {"text before the root", Utf16File(u"x<r/>"), false},
      {"attribute without quotes", Utf16File(u"<r a=1/>"), false},
      {"text cut by a NUL", Utf16File(std::u16string(u"<r>ab\0c</r>", 11)), false},
      {"bad numeric entity", Utf16File(u"<r>&#x110000;</r>"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Parse(c.bytes).IsValid(), c.valid);
  }
}

TEST(XmlDocumentBytesTest, EntitiesAndCharacterReferencesAreDecoded) {
  const XmlNode root = Parse(Utf16File(u"<r v=\"&quot;&#x4E2D;&quot;\">&lt;&amp;&#20013;&#x1F600;&gt;</r>"));
  ASSERT_TRUE(root.IsValid());
  EXPECT_EQ(Utf8(root.GetValue()), "<&中\U0001F600>");
  EXPECT_EQ(Utf8(root.GetAttributeAsString(u"v").value), "\"中\"");
}

TEST(XmlDocumentBytesTest, NestingIsLimitedBeforeParsing) {
  const int limit = zentrix::kMaxXmlNesting;
  const struct {
    const char* name;
    std::u16string text;
    bool valid;
  } cases[] = {
      {"at the limit", Nested(limit, u"<a>"), true},
      {"one level too deep", Nested(limit + 1, u"<a>"), false},
      {"an empty element one level too deep", Nested(limit, u"<a>", u"<b/>"), false},
      {"hostile depth", Nested(100000, u"<a>"), false},
      {"end tags in attribute values do not count", Nested(limit + 1, u"<a x=\"</a></a>\" y='</a>'>"), false},
      {"end tags in comments do not count", Nested(limit + 1, u"<a><!-- </a></a> -->"), false},
      {"end tags in CDATA do not count", Nested(limit + 1, u"<a><![CDATA[</a></a>]]>"), false},
      {"start tags in comments and CDATA do not count",
       u"<r><!--" + Nested(1000, u"<a>") + u"--><![CDATA[" + Nested(1000, u"<a>") + u"]]></r>",
       true},
      {"start tags in a DOCTYPE do not count", u"<!DOCTYPE r [" + std::u16string(1000, u'<') + u"]><r/>", true},
      {"many siblings", u"<r>" + Siblings(1000) + u"</r>", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Parse(Utf16File(c.text)).IsValid(), c.valid);
  }
}

TEST(XmlDocumentBytesTest, NodesKeepTheDocumentAliveAfterTheRootIsGone) {
  XmlNode child;
  {
    const XmlNode root = Parse(Utf16File(u"<r><kept name=\"长\">值</kept></r>"));
    child = root.GetChild(u"kept");
  }
  ASSERT_TRUE(child.IsValid());
  EXPECT_EQ(Utf8(child.GetValue()), "值");
  EXPECT_EQ(Utf8(child.GetAttributeAsString(u"name").value), "长");
}

}  // namespace
