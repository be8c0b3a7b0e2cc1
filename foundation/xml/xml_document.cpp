/*
 * Turns a device XML file into a parsed tree. ReadWholeFile reads it, XmlFileText converts it to
 * UTF-8, the nesting scan refuses text that nests too deep, and the parser builds its tree in
 * place inside the document's own buffer. Every node handle shares the document, which goes away
 * with the last handle.
 */
#include "foundation/xml/xml_document.h"

#include <optional>
#include <utility>

#include <rapidxml/rapidxml.hpp>

#include "foundation/io/file_stream.h"
#include "foundation/xml/xml_lua_table.h"
#include "foundation/xml/xml_nesting.h"
#include "foundation/xml/xml_text.h"

namespace zentrix {

namespace {

// The whole file as one read; nullopt when it cannot be opened or the read
// gives nothing. Whatever the one read gives is all there is.
std::optional<std::vector<uint8_t>> ReadWholeFile(URL& url) {
  FileStream stream;
  const Velora::string path = url.ToString(0);
  if (!stream.Open(path.c_str(), 3)) return std::nullopt;
  // Read may give fewer bytes than the length; the vector is cut to what came.
  std::vector<uint8_t> bytes(static_cast<size_t>(stream.GetLength()));
  const int32_t got = stream.Read(bytes.data(), stream.GetLength());
  if (got <= 0) return std::nullopt;
  bytes.resize(static_cast<size_t>(got));
  return bytes;
}

}  // namespace

XmlDocument::XmlDocument(std::vector<char> text)
    : text_(std::move(text)), tree_(std::make_unique<rapidxml::xml_document<char>>()) {}

XmlDocument::~XmlDocument() = default;

XmlNode XmlDocument::Parse(std::span<const uint8_t> fileBytes) {
  auto text = XmlFileText(fileBytes);
  if (!text || !XmlNestsWithin(text->data(), kMaxXmlNesting)) return {};
  // Not make_shared: the constructor is private.
  std::shared_ptr<XmlDocument> document(new XmlDocument(std::move(*text)));
  try {
    document->tree_->parse<rapidxml::parse_default>(document->text_.data());
  } catch (const rapidxml::parse_error&) {
    return {};
  }
  // With parse_default the parser makes no declaration or comment nodes, so this is the root
  // element; text with no element leaves it null and the handle invalid.
  const rapidxml::xml_node<char>* root = document->tree_->first_node();
  return XmlNode(std::move(document), root);
}

XmlNode XmlDocument::Create(URL url) {
  const auto bytes = ReadWholeFile(url);
  return bytes ? Parse(*bytes) : XmlNode();
}

void XmlDocument::ToLuaTable(URL url, const LuaFunction& table) {
  if (table.GetType() != LUA_TTABLE) return;
  const XmlNode root = Create(std::move(url));
  if (!root.IsValid()) return;
  lua_State* L = table.GetState();
  // Pushed so that the root lands in the table under its own name; the pop restores the stack.
  table.Push();
  XmlElementToLuaTable(L, root);
  lua_pop(L, 1);
}

}  // namespace zentrix
