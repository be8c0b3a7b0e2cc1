/*
 * Reads configuration objects out of XML elements. Each object's Deserialize calls one Read method
 * for its attributes and, if it has children, VisitChildren. That makes a new deserializer per
 * child element and recurses through the child's own Deserialize. Required attributes go through
 * the Require helpers, which throw; optional ones are read straight into the outputs.
 */
#include "application/pages/config_deserializer.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "application/pages/config_factory.h"

namespace Velora {
namespace {

[[noreturn]] void Fail() { throw std::runtime_error("deserialization error"); }

// False both when the attribute is absent and when its text parses to an empty URL; in the second
// case out has already been overwritten.
bool ReadUrl(const zentrix::XmlNode& element, const char16_t* name, zentrix::URL& out) {
  Velora::string text;
  if (!element.GetAttribute(name, text)) return false;
  out = zentrix::URL(text);
  out.EnsureParsed();
  return out.GetKind() != zentrix::URL::kEmpty;
}

void RequireString(const zentrix::XmlNode& element, const char16_t* name, Velora::string& out) {
  if (!element.GetAttribute(name, out)) Fail();
}

void RequireUrl(const zentrix::XmlNode& element, const char16_t* name, zentrix::URL& out) {
  if (!ReadUrl(element, name, out)) Fail();
}

// Read as "%d" reads: "3abc" is 3, "abc" is no number.
void RequireInt(const zentrix::XmlNode& element, const char16_t* name, int32_t& out) {
  Velora::string text;
  if (!element.GetAttribute(name, text) || !text.TryGetInt(out)) Fail();
}

}  // namespace

ConfigDeserializer::ConfigDeserializer(zentrix::XmlNode element) : m_element(std::move(element)) {}

ConfigDeserializer::~ConfigDeserializer() = default;

void ConfigDeserializer::VisitChildren(ConfigElement& parent) {
  // Kinds are walked in ConfigKind order, so a parent gets all its component references before its
  // pages, whatever their order in the file.
  for (int kind = 0; kind < ConfigKind_Count; ++kind) {
    const Velora::string elementName(ConfigElementName(kind));
    for (zentrix::XmlNode child = m_element.GetChild(elementName); child.IsValid();
         child = child.GetNextSibling(elementName)) {
      std::unique_ptr<ConfigElement> object = MakeConfigElement(kind);
      // A kind with no object, such as Application, is skipped together with its whole subtree.
      if (!object) continue;
      Velora::string name;
      child.GetAttribute(u"Name", name);
      ConfigDeserializer reader(child);
      object->Deserialize(reader);
      parent.AddChild(kind, std::move(name), std::move(object));
    }
  }
}

void ConfigDeserializer::ReadApplication(zentrix::URL& nuvexPath) { RequireUrl(m_element, u"NuvexPath", nuvexPath); }

void ConfigDeserializer::ReadComponentReference(zentrix::URL& nuvexPath, Velora::string& component, bool& smart) {
  RequireUrl(m_element, u"NuvexPath", nuvexPath);
  RequireString(m_element, u"Component", component);
  m_element.GetAttributeAsBool(u"SmartComponent", smart);
}

void ConfigDeserializer::ReadPage(int32_t& order, bool& isDefault, Velora::string& packageName, Velora::string& title,
                                  zentrix::URL& externalScriptPath, bool& visible) {
  RequireInt(m_element, u"Order", order);
  m_element.GetAttributeAsBool(u"Default", isDefault);
  RequireString(m_element, u"PackageName", packageName);
  m_element.GetAttribute(u"Title", title);
  // The result is ignored, so an absent path keeps its default, while an empty one leaves
  // externalScriptPath empty.
  ReadUrl(m_element, u"ExternalScriptPath", externalScriptPath);
  m_element.GetAttributeAsBool(u"Visibility", visible);
}

void ConfigDeserializer::ReadDialog(Velora::string& packageName) {
  RequireString(m_element, u"PackageName", packageName);
}

void ConfigDeserializer::ReadDialogItem(Velora::string& title) { m_element.GetAttribute(u"Title", title); }

void ConfigDeserializer::ReadPreloadImage(zentrix::URL& path) { RequireUrl(m_element, u"Path", path); }

}  // namespace Velora
