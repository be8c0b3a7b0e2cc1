/*
 * Declares the XML part of the module. Document creation and conversion to a Lua table are free
 * functions. XmlNode gets child and sibling navigation, each overloaded by argument count, plus
 * attribute reads. A boolean attribute comes back as an owned optional<bool> object that pairs a
 * set flag with a value. An optional string type and collection and generator wrappers for XmlNode
 * are declared as well.
 */
#include "application/swig/xml_bindings.h"

#include <memory>

#include "foundation/base/optional.h"
#include "foundation/lua/lua_call.h"
#include "foundation/lua/lua_values.h"
#include "foundation/xml/xml_document.h"
#include "foundation/xml/xml_node.h"
#include "swig/lists/collection_binding.h"
#include "swig/lists/generator_binding.h"
#include "swig/runtime/optional_binding.h"

namespace Velora::bindings {
namespace {

using velora::swig::Case;
using velora::swig::Function;
using velora::swig::Overload;
using zentrix::XmlNode;
using OptionalFlag = zentrix::optional<bool>;

// Case 1 is node:GetChild() with only the receiver; Case 2 adds a name. The sibling pair below
// follows the same split.
XmlNode FirstChild(XmlNode& node) { return node.GetChild(); }
XmlNode NamedChild(XmlNode& node, Velora::string name) { return node.GetChild(name); }
XmlNode NextSibling(XmlNode& node) { return node.GetNextSibling(); }
XmlNode NextNamedSibling(XmlNode& node, Velora::string name) { return node.GetNextSibling(name); }

// {set, value}; the flag has no script class: scripts hand the object on.
int AttributeAsBool(lua_State* L) {
  XmlNode* node = velora::swig::ToObject<XmlNode>(L, 1);
  if (node == nullptr) velora::swig::InvalidArgument(L, 1);
  const Velora::string name = zentrix::ToString(L, 2);
  auto flag = std::make_unique<OptionalFlag>();
  // The native call writes the attribute into flag->value and its return is stored in flag->set.
  flag->set = zentrix::CallNative(L, [&] { return node->GetAttributeAsBool(name, flag->value); });
  // The flag stays with the unique_ptr until the native call has returned. Ownership then passes
  // to the pushed script value.
  velora::swig::PushOwned(L, flag.release());
  return 1;
}

}  // namespace

void DeclareXmlClasses(velora::swig::Module& module) {
  module.Function<&zentrix::XmlDocument::Create>("XmlDocument_Create");
  module.Function<&zentrix::XmlDocument::ToLuaTable>("XmlDocument_ToLuaTable");
  module.Class<XmlNode>("XmlNode", "zentrix::XmlNode")
      .Method<&XmlNode::GetName>("GetName")
      .Attribute<&XmlNode::GetName>("Name")
      .Method<&XmlNode::GetValue>("GetValue")
      .Attribute<&XmlNode::GetValue>("Value")
      .Method("GetChild", Overload<"XmlNode_GetChild", Case<1, Function<&FirstChild>>, Case<2, Function<&NamedChild>>>)
      .Method("GetNextSibling",
              Overload<"XmlNode_GetNextSibling", Case<1, Function<&NextSibling>>, Case<2, Function<&NextNamedSibling>>>)
      .Method<&XmlNode::IsValid>("IsValid")
      .Method<&XmlNode::GetAttributeAsString>("GetAttributeAsString")
      .Method("GetAttributeAsBool", AttributeAsBool);
  // Only the type is declared, with no methods, matching the comment on AttributeAsBool; its name
  // string includes the space before the closing bracket.
  module.Type<OptionalFlag>("zentrix::optional<bool >");
  velora::swig::DeclareOptional<Velora::string>(module, "optionalstring", "zentrix::optional<Velora::string >");
  // Three separate wrappers over XmlNode: a collection, a simple collection and a generator.
  DeclareCollection<XmlNode>(module, "XmlNode", "zentrix::XmlNode");
  DeclareSimpleCollection<XmlNode>(module, "XmlNode", "zentrix::XmlNode");
  GeneratorBinding<XmlNode>::Declare(module, "XmlNode", "zentrix::XmlNode");
}

}  // namespace Velora::bindings
