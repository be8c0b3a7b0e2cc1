/*
 * Builds the provisioning documents for push mail, sends the query through the configuration
 * manager and turns its answer into a state of 1, 0 or -1, which SyncPushMailState writes to two
 * registry values under a key of its own.
 */
#include "services/machine_status/push_mail.h"

#include <memory>
#include <string_view>

#include "foundation/io/registry_key.h"
#include "platform/shell/config_xml.h"
#include "services/machine_status/registryvalue.h"

namespace Velora::Services {
namespace {

struct DocumentLine {
  int tabs;
  std::u16string_view text;
};

// Each line gets its count of leading tabs and a newline, so the document comes out indented one
// tab per nesting level.
std::u16string Document(std::initializer_list<DocumentLine> lines) {
  std::u16string document;
  for (const DocumentLine& line : lines) {
    document.append(static_cast<size_t>(line.tabs), u'\t');
    document.append(line.text);
    document += u'\n';
  }
  return document;
}

// Owns the answer text the configuration manager allocates, freeing it with delete[] on every
// return path.
struct Answer {
  char16_t* text = nullptr;
  ~Answer() { delete[] text; }
};

}  // namespace

std::u16string PushMailQueryDocument() {
  return Document({
      {0, u"<wap-provisioningdoc>"},
      {1, u"<characteristic type=\"Sync\">"},
      {2, u"<characteristic type=\"Connection\">"},
      {3, u"<parm-query name=\"Server\"/>"},
      {2, u"</characteristic>"},
      {2, u"<characteristic type=\"Settings\">"},
      {3, u"<parm-query name=\"PeakFrequency\"/>"},
      {3, u"<parm-query name=\"OffPeakFrequency\"/>"},
      {2, u"</characteristic>"},
      {1, u"</characteristic>"},
      {0, u"</wap-provisioningdoc>"},
  });
}

std::u16string PushMailSetDocument(bool on) {
  return Document({
      {0, u"<wap-provisioningdoc>"},
      {1, u"<characteristic type=\"Sync\">"},
      {2, u"<characteristic type=\"Settings\">"},
      {3, on ? u"<parm name=\"PeakFrequency\" value=\"-1\"/>" : u"<parm name=\"PeakFrequency\" value=\"0\"/>"},
      {3, on ? u"<parm name=\"OffPeakFrequency\" value=\"-1\"/>" : u"<parm name=\"OffPeakFrequency\" value=\"0\"/>"},
      {2, u"</characteristic>"},
      {1, u"</characteristic>"},
      {0, u"</wap-provisioningdoc>"},
  });
}

int QueryPushMailState() {
  Answer answer;
  if (FAILED(DMProcessConfigXML(PushMailQueryDocument().c_str(), CFGFLAG_PROCESS, &answer.text)) ||
      answer.text == nullptr) {
    return -1;
  }
  const std::u16string_view text(answer.text);
  // An empty quoted value anywhere, such as a server that is not set, counts as unreadable before
  // the frequencies are looked at.
  if (text.find(u"\"\"") != std::u16string_view::npos) return -1;
  if (text.find(u"\"PeakFrequency\" value=\"-1\"") != std::u16string_view::npos ||
      text.find(u"\"OffPeakFrequency\" value=\"-1\"") != std::u16string_view::npos) {
    return 1;
  }
  return 0;
}

void SyncPushMailState() {
  const int state = QueryPushMailState();
  const auto key = std::make_shared<RegistryKey>(HKEY_CURRENT_USER, u"Software\\Zeq\\Velora");
  RegistryValue<unsigned int> pushMailOn(key, u"PushMailOn");
  RegistryValue<unsigned int> configured(key, u"ActiveSyncConfigured");
  // From 1 both values become 1; from 0 push mail is 0 and configured 1; from -1 both become 0.
  pushMailOn.SetValue(state == 1 ? 1 : 0);
  configured.SetValue(state == -1 ? 0 : 1);
}

}  // namespace Velora::Services
