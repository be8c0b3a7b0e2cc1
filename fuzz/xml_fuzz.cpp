// A file's bytes, read as an XML document: every node and attribute is
// visited, then the root is converted into a table of a fresh Lua state.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/xml/xml_document.h"
#include "foundation/xml/xml_lua_table.h"
#include "platform/lua/call_context.h"

namespace {

// Iterative, so that the walk itself never needs more stack than the parser.
void Visit(zentrix::XmlNode node) {
  std::vector<zentrix::XmlNode> pending{node};
  while (!pending.empty()) {
    const zentrix::XmlNode current = pending.back();
    pending.pop_back();
    current.GetName();
    current.GetValue();
    for (const auto& attribute : current.GetAttributes()) {
      Velora::string value;
      bool flag = false;
      current.GetAttribute(attribute.name, value);
      current.GetAttributeAsBool(attribute.name, flag);
    }
    for (auto child = current.GetChild(); child.IsValid(); child = child.GetNextSibling()) {
      current.GetChild(child.GetName());
      pending.push_back(child);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const zentrix::XmlNode root = zentrix::XmlDocument::Parse({data, size});
  if (!root.IsValid()) return 0;
  Visit(root);
  lua_State* L = lua_extras::NewState();
  if (L == nullptr) return 0;
  lua_newtable(L);
  zentrix::XmlElementToLuaTable(L, root);
  lua_close(L);
  return 0;
}
