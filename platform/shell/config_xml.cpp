/*
 * Applies a WAP provisioning document to the sync settings stored in the registry and builds an
 * answer that repeats the document's structure. DMProcessConfigXML converts the UTF-16 document to
 * UTF-8, parses it with rapidxml and hands the root to Processor. Processor walks four levels: the
 * root, the "Sync" characteristic, group characteristics and parm or parm-query elements. Each
 * level appends its opening and closing tags to answer_. Parm looks up the (group type, parm name)
 * pair in kSettings to find the registry value, then writes it for parm or reads it for
 * parm-query. Two test values under the same key, ProcessError and NoDocument, can change the
 * outcome before parsing and after processing.
 */
#include "platform/shell/config_xml.h"

#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ce/registry/registry.h"
#include "platform/ce/text.h"

namespace {

using Node = rapidxml::xml_node<char>;

// One accepted parameter: the group type and parm name a document uses, and the registry value
// under kSyncSettingsKey that holds it.
struct Setting {
  std::string_view characteristic;
  std::string_view parm;
  const char16_t* valueName;
};

// Any (type, name) pair not listed here fails the whole document with CONFIG_E_UNKNOWN_PARM.
constexpr Setting kSettings[] = {
    {"Connection", "Server", u"Server"},
    {"Settings", "PeakFrequency", u"PeakFrequency"},
    {"Settings", "OffPeakFrequency", u"OffPeakFrequency"},
};

std::string_view Name(const Node& node) { return {node.name(), node.name_size()}; }

// A missing attribute gives an empty view. A group without "type" therefore matches no setting,
// since every listed characteristic is non-empty.
std::string_view Attribute(const Node& node, const char* name) {
  const rapidxml::xml_attribute<char>* attribute = node.first_attribute(name);
  return attribute == nullptr ? std::string_view() : std::string_view(attribute->value(), attribute->value_size());
}

// Covers the characters special inside the double-quoted attribute values the answer writes. For
// example, "a&b" becomes "a&amp;b".
std::string Escaped(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

// Gives 0 when the value is absent or unreadable, so a device without the test values behaves
// normally.
DWORD StoredDword(const char16_t* name) {
  DWORD value = 0;
  return SUCCEEDED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kSyncSettingsKey, name, &value)) ? value : 0;
}

class Processor {
 public:
  // The answer's text, or the failure.
  HRESULT Process(const Node& root) {
    if (Name(root) != "wap-provisioningdoc") return CONFIG_E_BAD_XML;
    answer_ = "<wap-provisioningdoc>";
    for (const Node* child = root.first_node(); child != nullptr; child = child->next_sibling()) {
      if (Name(*child) != "characteristic" || Attribute(*child, "type") != "Sync") return CONFIG_E_UNKNOWN_PARM;
      answer_ += "<characteristic type=\"Sync\">";
      for (const Node* group = child->first_node(); group != nullptr; group = group->next_sibling()) {
        // The first failing group stops the walk, and its HRESULT is the call's.
        if (const HRESULT hr = Group(*group); FAILED(hr)) return hr;
      }
      answer_ += "</characteristic>";
    }
    answer_ += "</wap-provisioningdoc>";
    return S_OK;
  }

  const std::string& answer() const { return answer_; }

 private:
  HRESULT Group(const Node& group) {
    const std::string_view type = Attribute(group, "type");
    if (Name(group) != "characteristic") return CONFIG_E_UNKNOWN_PARM;
    answer_ += "<characteristic type=\"" + Escaped(type) + "\">";
    for (const Node* parm = group.first_node(); parm != nullptr; parm = parm->next_sibling()) {
      if (const HRESULT hr = Parm(type, *parm); FAILED(hr)) return hr;
    }
    answer_ += "</characteristic>";
    return S_OK;
  }

  HRESULT Parm(std::string_view type, const Node& parm) {
    const std::string_view name = Attribute(parm, "name");
    const auto setting =
        std::ranges::find_if(kSettings, [&](const Setting& s) { return s.characteristic == type && s.parm == name; });
    if (setting == std::end(kSettings)) return CONFIG_E_UNKNOWN_PARM;
    std::u16string value;
    if (Name(parm) == "parm") {
      value = ce::Utf8ToUtf16(Attribute(parm, "value"));
      const HRESULT hr = RegistrySetString(HKEY_LOCAL_MACHINE, kSyncSettingsKey, setting->valueName, value.c_str());
      if (FAILED(hr)) return hr;
    } else if (Name(parm) == "parm-query") {
      // A missing or unreadable value still gets an answer, with value="".
      if (FAILED(ce::RegistryReadString(HKEY_LOCAL_MACHINE, kSyncSettingsKey, setting->valueName, &value))) {
        value.clear();
      }
    } else {
      return CONFIG_E_UNKNOWN_PARM;
    }
    // Both forms echo a parm: a query echoes the stored text, a write echoes the text just stored.
    answer_ += "<parm name=\"" + Escaped(name) + "\" value=\"" + Escaped(ce::Utf16ToUtf8(value)) + "\"/>";
    return S_OK;
  }

  // Grows in document order across Process, Group and Parm, and is read only after Process
  // succeeds.
  std::string answer_;
};

}  // namespace

HRESULT DMProcessConfigXML(const char16_t* document, DWORD flags, char16_t** answer) {
  if (document == nullptr || answer == nullptr) return E_INVALIDARG;
  *answer = nullptr;
  if (flags != CFGFLAG_PROCESS) return E_INVALIDARG;
  // The stored DWORD is taken as an HRESULT. Any failing code, such as one with the high bit set,
  // is returned before the document is even parsed.
  const HRESULT stored = static_cast<HRESULT>(StoredDword(u"ProcessError"));
  if (FAILED(stored)) return stored;
  // rapidxml parses this buffer in place and the views Processor reads point into it, so it is
  // declared outside the try and outlives the walk.
  std::string text = ce::Utf16ToUtf8(document);
  Processor processor;
  try {
    rapidxml::xml_document<char> tree;
    tree.parse<rapidxml::parse_default>(text.data());
    const Node* root = tree.first_node();
    // An empty document has no root.
    if (root == nullptr) return CONFIG_E_BAD_XML;
    if (const HRESULT hr = processor.Process(*root); FAILED(hr)) return hr;
  } catch (const rapidxml::parse_error&) {
    return CONFIG_E_BAD_XML;
  }
  // A value of 1 reports success with *answer left null, after any parm writes have already
  // reached the registry.
  if (StoredDword(u"NoDocument") == 1) return S_OK;
  const std::u16string result = ce::Utf8ToUtf16(processor.answer());
  *answer = new char16_t[result.size() + 1];
  std::copy(result.begin(), result.end(), *answer);
  (*answer)[result.size()] = u'\0';
  return S_OK;
}
