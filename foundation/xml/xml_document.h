// An XML file of the device, parsed once and kept alive by the node handles
// that point into it. The file is UTF-16 little-endian with a byte order
// mark; anything else, like any failure to read or parse, answers an invalid
// node, silently: callers test IsValid.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "foundation/lua/lua_function.h"
#include "foundation/url/url.h"
#include "foundation/xml/xml_node.h"

namespace zentrix {

class XmlDocument {
 public:
  // The document's first node (its root element) of the file the URL names,
  // or an invalid node.
  static XmlNode Create(URL url);
  // The same for a file's bytes as they would be read from it.
  static XmlNode Parse(std::span<const uint8_t> fileBytes);
  // Converts the file's root element into the table (see xml_lua_table.h);
  // nothing happens unless the handle holds a live table and the file parses.
  static void ToLuaTable(URL url, const LuaFunction& table);

  virtual ~XmlDocument();
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

 private:
  explicit XmlDocument(std::vector<char> text);

  // The parser's tree points into the text and changes it in place: both
  // live exactly as long as the document. Declared in this order so that the
  // tree goes first.
  std::vector<char> text_;
  std::unique_ptr<rapidxml::xml_document<char>> tree_;
};

}  // namespace zentrix
