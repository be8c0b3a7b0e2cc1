// A cheap, copyable handle on one node of a parsed XmlDocument. Every handle
// shares the document, so the text the node points into lives as long as
// any handle does. Names are compared exactly: same code units, same case.
#pragma once

#include <memory>
#include <vector>

#include "foundation/base/optional.h"
#include "foundation/strings/bstring.h"

namespace rapidxml {
template <class Ch>
class xml_document;
template <class Ch>
class xml_node;
template <class Ch>
class xml_attribute;
}  // namespace rapidxml

namespace zentrix {

class XmlDocument;

struct XmlAttribute {
  Velora::string name;
  Velora::string value;
};

class XmlNode {
 public:
  // An invalid handle.
  XmlNode() = default;
  XmlNode(std::shared_ptr<const XmlDocument> owner, const rapidxml::xml_node<char>* node);
  XmlNode(const XmlNode& other) = default;
  XmlNode& operator=(const XmlNode& other) = default;
  virtual ~XmlNode();

  bool IsValid() const { return node_ != nullptr; }
  // Elements, as opposed to the text between them.
  bool IsElement() const;

  // Empty when the node has none. An element's value is the first run of
  // text directly inside it.
  Velora::string GetName() const;
  Velora::string GetValue() const;

  // The first child node, text included; invalid when there is none.
  XmlNode GetChild() const;
  // The first child node of that name; invalid when there is none.
  XmlNode GetChild(const Velora::string& name) const;
  XmlNode GetNextSibling() const;
  XmlNode GetNextSibling(const Velora::string& name) const;

  // The first attribute of that name: its value (empty when it has none) and
  // true; false with the value left alone when there is no such attribute.
  bool GetAttribute(const Velora::string& name, Velora::string& value) const;
  optional<Velora::string> GetAttributeAsString(const Velora::string& name) const;
  // Found: value := whether the text is "true" in any case, answer true.
  bool GetAttributeAsBool(const Velora::string& name, bool& value) const;
  // Every attribute, in document order.
  std::vector<XmlAttribute> GetAttributes() const;

 private:
  XmlNode Sibling(const rapidxml::xml_node<char>* node) const;
  const rapidxml::xml_attribute<char>* FindAttribute(const Velora::string& name) const;

  std::shared_ptr<const XmlDocument> owner_;
  const rapidxml::xml_node<char>* node_ = nullptr;
};

}  // namespace zentrix
