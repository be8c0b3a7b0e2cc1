/*
 * Answers questions about one rapidxml node through a handle that shares ownership of its
 * document. Names asked for are turned into UTF-8 once per look-up and compared byte for byte with
 * the parser's; names, values and attributes given back are turned from UTF-8 into Velora strings.
 * Child and sibling steps build new handles through Sibling, which passes the same owner on.
 */
#include "foundation/xml/xml_node.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <rapidxml/rapidxml.hpp>

#include "foundation/xml/xml_document.h"
#include "platform/ce/text.h"

namespace zentrix {

namespace {

using Node = rapidxml::xml_node<char>;
using Attribute = rapidxml::xml_attribute<char>;

// Uses the parser's length rather than looking for a terminator.
Velora::string FromParser(const char* text, size_t size) {
  const std::u16string units = ce::Utf8ToUtf16(std::string_view(text, size));
  return Velora::string(units.data(), static_cast<int32_t>(units.size()));
}

// The parser holds UTF-8; a name with a lone surrogate has no UTF-8 form and
// names nothing.
std::optional<std::string> ParserName(const Velora::string& name) {
  return ce::TryUtf16ToUtf8(std::u16string_view(name.c_str(), static_cast<size_t>(name.length())));
}

template <class Item>
bool Named(const Item& item, std::string_view name) {
  return std::string_view(item.name(), item.name_size()) == name;
}

// Walks the sibling chain from `node`, the first of that name winning; a name with no UTF-8 form
// finds nothing.
const Node* FirstNamed(const Node* node, const Velora::string& name) {
  const auto wanted = ParserName(name);
  if (!wanted) return nullptr;
  while (node != nullptr && !Named(*node, *wanted)) node = node->next_sibling();
  return node;
}

}  // namespace

XmlNode::XmlNode(std::shared_ptr<const XmlDocument> owner, const Node* node)
    : owner_(node != nullptr ? std::move(owner) : nullptr), node_(node) {}

XmlNode::~XmlNode() = default;

bool XmlNode::IsElement() const { return node_ != nullptr && node_->type() == rapidxml::node_element; }

Velora::string XmlNode::GetName() const {
  return node_ != nullptr ? FromParser(node_->name(), node_->name_size()) : Velora::string();
}

Velora::string XmlNode::GetValue() const {
  return node_ != nullptr ? FromParser(node_->value(), node_->value_size()) : Velora::string();
}

XmlNode XmlNode::GetChild() const { return Sibling(node_ != nullptr ? node_->first_node() : nullptr); }

XmlNode XmlNode::GetChild(const Velora::string& name) const {
  return Sibling(node_ != nullptr ? FirstNamed(node_->first_node(), name) : nullptr);
}

// Steps to the next node of any kind, text included; from an invalid handle, an invalid one.
XmlNode XmlNode::GetNextSibling() const { return Sibling(node_ != nullptr ? node_->next_sibling() : nullptr); }

XmlNode XmlNode::GetNextSibling(const Velora::string& name) const {
  return Sibling(node_ != nullptr ? FirstNamed(node_->next_sibling(), name) : nullptr);
}

XmlNode XmlNode::Sibling(const Node* node) const { return XmlNode(owner_, node); }

const Attribute* XmlNode::FindAttribute(const Velora::string& name) const {
  if (node_ == nullptr) return nullptr;
  const auto wanted = ParserName(name);
  if (!wanted) return nullptr;
  // With duplicate attributes, the first in document order is found.
  const Attribute* attribute = node_->first_attribute();
  while (attribute != nullptr && !Named(*attribute, *wanted)) attribute = attribute->next_attribute();
  return attribute;
}

bool XmlNode::GetAttribute(const Velora::string& name, Velora::string& value) const {
  const Attribute* attribute = FindAttribute(name);
  if (attribute == nullptr) return false;
  value = FromParser(attribute->value(), attribute->value_size());
  return true;
}

optional<Velora::string> XmlNode::GetAttributeAsString(const Velora::string& name) const {
  Velora::string value;
  // A present but empty attribute answers an engaged empty string; only a missing one answers
  // none.
  if (!GetAttribute(name, value)) return {};
  return value;
}

bool XmlNode::GetAttributeAsBool(const Velora::string& name, bool& value) const {
  Velora::string text;
  if (!GetAttribute(name, text)) return false;
  // Any text other than "true" in some case, "1" and "yes" included, sets false while the answer
  // stays true.
  value = ce::EqualsIgnoringAsciiCase(std::u16string_view(text.c_str(), static_cast<size_t>(text.length())), u"true");
  return true;
}

std::vector<XmlAttribute> XmlNode::GetAttributes() const {
  std::vector<XmlAttribute> attributes;
  // An invalid handle answers an empty list.
  if (node_ == nullptr) return attributes;
  for (const Attribute* a = node_->first_attribute(); a != nullptr; a = a->next_attribute()) {
    attributes.push_back({FromParser(a->name(), a->name_size()), FromParser(a->value(), a->value_size())});
  }
  return attributes;
}

}  // namespace zentrix
