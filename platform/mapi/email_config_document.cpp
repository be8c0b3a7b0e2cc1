/*
 * Parses a provisioning document with libxml2 into EmailAccountChange records without touching any
 * store. ReadDocument checks the outer shape, ReadEmail checks each account element, and
 * AccountReader checks the parms of one account. Any element, text or parm outside that shape
 * stops the read with its result code, and ReadEmailConfigDocument then empties the result. Every
 * libxml2 call goes through Xml(), so nothing may call it before ReadDocument has seen ProcessXml
 * succeed.
 */
#include "platform/mapi/email_config_document.h"

#include <algorithm>
#include <array>
#include <memory>

#include "platform/ce/text.h"
#include "platform/ce/velora_assert.h"
#include "platform/mapi/xml_functions.h"

namespace mapi {
namespace {

// The account-level parm names accepted. The comparison is exact, so any other name, or a known
// name in another letter case, gives CONFIG_E_UNKNOWN_PARM.
constexpr std::array<std::u16string_view, 10> kAccountParms = {u"SERVICENAME",
                                                               u"SERVICETYPE",
                                                               u"INSERVER",
                                                               u"OUTSERVER",
                                                               u"AUTHREQUIRED",
                                                               u"LINGER",
                                                               u"DWNDAY",
                                                               u"AUTHNAME",
                                                               u"AUTHSECRET",
                                                               u"REPLYADDR"};
// Prepended to a TAGPROPS parm's tag, so parm 1234ABCD inside TAGPROPS is kept as
// "TAGPROPS/1234ABCD".
constexpr char16_t kTagPropsPrefix[] = u"TAGPROPS/";

// libxml2's functions, once ReadDocument has found the library loaded.
const XmlFunctions& Xml() {
  const XmlFunctions* xml = ProcessXml();
  VELORA_ASSERT(xml != nullptr);
  return *xml;
}

// Both deleters call through Xml(), so these owners may only be made once the library is known to
// be loaded.
struct DocumentDeleter {
  void operator()(xmlDoc* document) const { Xml().freeDoc(document); }
};
struct ContextDeleter {
  void operator()(xmlParserCtxt* context) const { Xml().freeParserCtxt(context); }
};

bool Named(const xmlNode& node, const char* name) {
  // An element in any namespace does not match, even when its local name is right.
  return node.ns == nullptr && Xml().strcmp(node.name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// The attribute's text; nullopt when the element has none.
std::optional<std::u16string> Attribute(const xmlNode& node, const char* name) {
  // libxml2 returns its own copy of the value, which is freed here once converted to UTF-16.
  xmlChar* value = Xml().getNoNsProp(&node, reinterpret_cast<const xmlChar*>(name));
  if (value == nullptr) return std::nullopt;
  std::u16string text = ce::Utf8ToUtf16(reinterpret_cast<const char*>(value));
  (*Xml().free)(value);
  return text;
}

bool IsBlank(const xmlNode& node) {
  // White space and comments are the only non-element children that Elements lets through.
  return (node.type == XML_TEXT_NODE && Xml().isBlankNode(&node)) || node.type == XML_COMMENT_NODE;
}

// The element children in order; false when the node holds anything but
// elements, white space and comments.
bool Elements(const xmlNode& parent, std::vector<const xmlNode*>& elements) {
  for (const xmlNode* child = parent.children; child != nullptr; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) {
      elements.push_back(child);
    } else if (!IsBlank(*child)) {
      return false;
    }
  }
  return true;
}

bool IsHex(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"
bool IsIdentifier(std::u16string_view text) {
  // Braces at 0 and 37, dashes at 9, 14, 19 and 24, and hexadecimal in the other 32 places, in
  // either case. The text is kept as given, so case is never folded.
  if (text.size() != 38 || text.front() != u'{' || text.back() != u'}') return false;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash ? text[i] != u'-' : !IsHex(text[i])) return false;
  }
  return true;
}

// A TAGPROPS parm is named by a property tag: eight hexadecimal digits.
bool IsTagName(std::u16string_view text) { return text.size() == 8 && std::ranges::all_of(text, IsHex); }

class AccountReader {
 public:
  explicit AccountReader(EmailAccountChange& change) : change_(change) {}

  HRESULT Read(const xmlNode& account) {
    std::vector<const xmlNode*> elements;
    if (!Elements(account, elements)) return CONFIG_E_BAD_XML;
    for (const xmlNode* element : elements) {
      HRESULT hr = S_OK;
      if (Named(*element, "parm")) {
        hr = AccountParm(*element);
      } else if (Named(*element, "characteristic") && Attribute(*element, "type") == u"TAGPROPS") {
        hr = TagProps(*element);
      } else {
        hr = CONFIG_E_UNKNOWN_CHARACTERISTIC;
      }
      if (FAILED(hr)) return hr;
    }
    // Checked after every parm is read, so their order does not matter. SERVICETYPE compares
    // exactly, so "imap4" is refused.
    const std::u16string type = change_.Parm(u"SERVICETYPE");
    if (change_.Parm(u"SERVICENAME").empty() || (type != u"IMAP4" && type != u"POP3")) {
      return CONFIG_E_BAD_PARM_VALUE;
    }
    return S_OK;
  }

 private:
  HRESULT AccountParm(const xmlNode& parm) {
    const auto name = Attribute(parm, "name");
    if (!name || std::ranges::find(kAccountParms, *name) == kAccountParms.end()) return CONFIG_E_UNKNOWN_PARM;
    return Add(*name, parm);
  }

  HRESULT TagProps(const xmlNode& group) {
    std::vector<const xmlNode*> parms;
    if (!Elements(group, parms)) return CONFIG_E_BAD_XML;
    for (const xmlNode* parm : parms) {
      // A child that is not a parm element gives no name, and so CONFIG_E_UNKNOWN_PARM.
      const auto name = Named(*parm, "parm") ? Attribute(*parm, "name") : std::nullopt;
      if (!name || !IsTagName(*name)) return CONFIG_E_UNKNOWN_PARM;
      if (const HRESULT hr = Add(kTagPropsPrefix + *name, *parm); FAILED(hr)) return hr;
    }
    return S_OK;
  }

  // A parm given twice is refused rather than letting one of the two win: a
  // value that broke out of its quotes shows as a second parm of that name.
  HRESULT Add(const std::u16string& name, const xmlNode& parm) {
    auto value = Attribute(parm, "value");
    // Besides its value attribute, the parm must have no child node at all, white space included.
    if (!value || parm.children != nullptr) return CONFIG_E_BAD_PARM_VALUE;
    const bool secret = name == u"AUTHSECRET";
    // The secret lives in its own field, so its duplicate check looks there rather than in parms.
    const bool twice = secret ? change_.secret.has_value()
                              : std::ranges::any_of(change_.parms, [&](const auto& p) { return p.name == name; });
    if (twice) return CONFIG_E_BAD_PARM_VALUE;
    if (secret) {
      change_.secret = std::move(*value);
    } else {
      change_.parms.push_back({name, std::move(*value)});
    }
    return S_OK;
  }

  EmailAccountChange& change_;
};

HRESULT ReadEmail(const xmlNode& email, std::vector<EmailAccountChange>& changes) {
  std::vector<const xmlNode*> accounts;
  if (!Elements(email, accounts)) return CONFIG_E_BAD_XML;
  for (const xmlNode* account : accounts) {
    const bool remove = Named(*account, "nocharacteristic");
    const auto identifier = Attribute(*account, "type");
    // Both kinds need a type that is a braced GUID; any other element gives
    // CONFIG_E_UNKNOWN_CHARACTERISTIC.
    if ((!remove && !Named(*account, "characteristic")) || !identifier || !IsIdentifier(*identifier)) {
      return CONFIG_E_UNKNOWN_CHARACTERISTIC;
    }
    EmailAccountChange change{remove, *identifier, {}, std::nullopt};
    if (remove) {
      std::vector<const xmlNode*> inside;
      if (!Elements(*account, inside)) return CONFIG_E_BAD_XML;
      // A removal carries no parms: any element inside it is refused.
      if (!inside.empty()) return CONFIG_E_UNKNOWN_PARM;
    } else if (const HRESULT hr = AccountReader(change).Read(*account); FAILED(hr)) {
      return hr;
    }
    changes.push_back(std::move(change));
  }
  return S_OK;
}

}  // namespace

std::u16string EmailAccountChange::Parm(std::u16string_view name) const {
  // Takes the first parm of that name. Absent and empty values both give empty text, which Read
  // treats as missing for SERVICENAME.
  const auto found = std::ranges::find(parms, name, &EmailAccountParm::name);
  return found == parms.end() ? std::u16string() : found->value;
}

namespace {

HRESULT ReadDocument(std::u16string_view document, std::vector<EmailAccountChange>& changes) {
  const auto text = ce::TryUtf16ToUtf8(document);
  // Invalid UTF-16, or text too long for ctxtReadMemory's int length, is refused before parsing.
  if (!text || text->size() > static_cast<size_t>(INT32_MAX)) return CONFIG_E_BAD_XML;
  // Checked before the first Xml() call, which asserts when the library is absent.
  if (ProcessXml() == nullptr) return E_FAIL;
  Xml().initParser();
  const std::unique_ptr<xmlParserCtxt, ContextDeleter> context(Xml().newParserCtxt());
  if (!context) return E_OUTOFMEMORY;
  // No network, no entity expansion and no error reports: a report would
  // quote the document, secret and all, on the terminal.
  const std::unique_ptr<xmlDoc, DocumentDeleter> tree(
      Xml().ctxtReadMemory(context.get(),
                           text->data(),
                           static_cast<int>(text->size()),
                           nullptr,
                           "UTF-8",
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA));
  // A document type declaration, internal or external, is refused outright.
  if (!tree || tree->intSubset != nullptr || tree->extSubset != nullptr) return CONFIG_E_BAD_XML;
  const xmlNode* root = Xml().docGetRootElement(tree.get());
  if (root == nullptr || !Named(*root, "wap-provisioningdoc")) return CONFIG_E_BAD_XML;
  std::vector<const xmlNode*> groups;
  if (!Elements(*root, groups)) return CONFIG_E_BAD_XML;
  // Several EMAIL2 groups may follow one another and their changes are appended in order; a root
  // with no elements yields S_OK and no changes.
  for (const xmlNode* group : groups) {
    if (!Named(*group, "characteristic") || Attribute(*group, "type") != u"EMAIL2") {
      return CONFIG_E_UNKNOWN_CHARACTERISTIC;
    }
    if (const HRESULT hr = ReadEmail(*group, changes); FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace

HRESULT ReadEmailConfigDocument(std::u16string_view document, std::vector<EmailAccountChange>& changes) {
  // Cleared on entry and again on failure, so the caller never sees changes from a refused
  // document.
  changes.clear();
  const HRESULT hr = ReadDocument(document, changes);
  if (FAILED(hr)) changes.clear();
  return hr;
}

}  // namespace mapi
