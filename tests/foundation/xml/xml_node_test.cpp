#include "foundation/xml/xml_node.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/xml/xml_document.h"
#include "platform/ce/text.h"
#include "tests/support/foundation/utf8.h"

namespace {

using zentrix::XmlDocument;
using zentrix::XmlNode;

std::string Utf16File(std::u16string_view text) {
  std::string bytes("\xFF\xFE", 2);
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

using velora::testing::Utf8;

class XmlNodeTest : public ::testing::Test {
 protected:
  XmlNodeTest() {
    const std::string bytes = Utf16File(
        u"<root>lead<a id=\"1\"/><b id=\"2\" on=\"true\" up=\"TRUE\" one=\"1\" yes=\"yes\" empty=\"\" "
        u"dup=\"first\" dup=\"second\"/>text<a id=\"3\"/><A id=\"4\"/><a id=\"5\">inner<c/></a></root>");
    root_ = XmlDocument::Parse({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  }

  static std::string Id(const XmlNode& node) { return Utf8(node.GetAttributeAsString(u"id").value); }

  XmlNode root_;
};

TEST_F(XmlNodeTest, ChildrenAndSiblingsAreFoundByExactName) {
  ASSERT_TRUE(root_.IsValid());
  const XmlNode first = root_.GetChild(u"a");
  EXPECT_EQ(Id(first), "1");
  const XmlNode second = first.GetNextSibling(u"a");
  EXPECT_EQ(Id(second), "3");
  const XmlNode third = second.GetNextSibling(u"a");
  EXPECT_EQ(Id(third), "5");
  EXPECT_FALSE(third.GetNextSibling(u"a").IsValid());
  EXPECT_EQ(Id(root_.GetChild(u"A")), "4");
  EXPECT_EQ(Id(first.GetNextSibling(u"A")), "4");
  EXPECT_FALSE(root_.GetChild(u"B").IsValid());
  EXPECT_FALSE(root_.GetChild(u"root").IsValid());
  EXPECT_FALSE(root_.GetChild(u"a\xD800").IsValid());
  EXPECT_FALSE(third.GetChild(u"a").IsValid());
}

TEST_F(XmlNodeTest, WithoutANameTheNextNodeIsTakenTextIncluded) {
  const XmlNode lead = root_.GetChild();
  ASSERT_TRUE(lead.IsValid());
  EXPECT_FALSE(lead.IsElement());
  EXPECT_EQ(Utf8(lead.GetValue()), "lead");
  EXPECT_EQ(Utf8(lead.GetName()), "");
  const XmlNode a = lead.GetNextSibling();
  EXPECT_TRUE(a.IsElement());
  EXPECT_EQ(Id(a), "1");
  EXPECT_EQ(Utf8(a.GetNextSibling().GetName()), "b");
  EXPECT_EQ(Utf8(a.GetNextSibling().GetNextSibling().GetValue()), "text");
}

TEST_F(XmlNodeTest, AnElementsValueIsItsFirstTextEvenWithChildren) {
  EXPECT_EQ(Utf8(root_.GetValue()), "lead");
  const XmlNode last = root_.GetChild(u"A").GetNextSibling(u"a");
  EXPECT_EQ(Utf8(last.GetValue()), "inner");
  EXPECT_TRUE(last.GetChild(u"c").IsValid());
  EXPECT_EQ(Utf8(root_.GetChild(u"a").GetValue()), "");
}

TEST_F(XmlNodeTest, MissingElementsGiveInvalidHandlesThatAnswerNothing) {
  const XmlNode missing = root_.GetChild(u"missing");
  EXPECT_FALSE(missing.IsValid());
  EXPECT_FALSE(missing.GetChild().IsValid());
  EXPECT_FALSE(missing.GetChild(u"a").IsValid());
  EXPECT_FALSE(missing.GetNextSibling(u"a").IsValid());
  EXPECT_FALSE(missing.GetAttributeAsString(u"id").set);
  EXPECT_EQ(missing.GetName().length(), 0);
  EXPECT_FALSE(XmlNode().IsValid());
}

TEST_F(XmlNodeTest, AttributesAreFoundByExactNameFirstOneWinning) {
  const XmlNode b = root_.GetChild(u"b");
  const struct {
    const char16_t* name;
    bool found;
    const char* value;
  } cases[] = {
      {u"id", true, "2"},
      {u"empty", true, ""},
      {u"dup", true, "first"},
      {u"ID", false, "untouched"},
      {u"missing", false, "untouched"},
      {u"", false, "untouched"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.name));
    Velora::string value(u"untouched");
    EXPECT_EQ(b.GetAttribute(c.name, value), c.found);
    EXPECT_EQ(Utf8(value), c.value);
    const auto optional = b.GetAttributeAsString(c.name);
    EXPECT_EQ(optional.set, c.found);
    if (c.found) {
      EXPECT_EQ(Utf8(optional.value), c.value);
    }
  }
}

TEST_F(XmlNodeTest, BooleanAttributesAreTrueOnlyForTheTextTrue) {
  const XmlNode b = root_.GetChild(u"b");
  const struct {
    const char16_t* name;
    bool found;
    bool value;
  } cases[] = {
      {u"on", true, true},
      {u"up", true, true},
      {u"one", true, false},
      {u"yes", true, false},
      {u"empty", true, false},
      {u"absent", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.name));
    bool value = true;
    EXPECT_EQ(b.GetAttributeAsBool(c.name, value), c.found);
    EXPECT_EQ(value, c.value);
  }
}

TEST_F(XmlNodeTest, AttributesAreListedInDocumentOrder) {
  const auto attributes = root_.GetChild(u"b").GetAttributes();
  std::string listed;
  for (const auto& a : attributes) listed += Utf8(a.name) + "=" + Utf8(a.value) + ";";
  EXPECT_EQ(listed, "id=2;on=true;up=TRUE;one=1;yes=yes;empty=;dup=first;dup=second;");
  EXPECT_TRUE(root_.GetAttributes().empty());
}

}  // namespace
