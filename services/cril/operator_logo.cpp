/*
 * Runs the operator logo lookup. Init numbers the lookup, checks that the registry lists any
 * networks, and starts a radio whose identity handler works out the logo path on the radio's
 * thread and posts it to the UI thread. Complete drops results of older lookups, releases the
 * radio and fires the event. Tasks are posted under this object's owner id, which the destructor
 * cancels after the radio is stopped.
 */
#include "services/cril/operator_logo.h"

#include <vector>

#include "foundation/dispatch/dispatcher.h"
#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/files/file_attributes.h"
#include "platform/ce/velora_assert.h"

namespace Zeq::Services::CRIL {
namespace {

constexpr int32_t kPrefixLength = 5;

bool IsNetworkPrefix(const Velora::string& identity) {
  // Exactly five characters, each an ASCII digit: "31026" passes, while "3102" and "3102a" do not.
  if (identity.length() != kPrefixLength) return false;
  for (const char16_t unit : identity.view()) {
    if (unit < u'0' || unit > u'9') return false;
  }
  return true;
}

}  // namespace

swig_type_info* OperatorLogoCustomization::s_pvSwigType = nullptr;

OperatorLogoCustomization::OperatorLogoCustomization()
    : ownerId_(Dispatcher::Instance().NewOwnerId()),
      key_(std::make_shared<RegistryKey>(HKEY_LOCAL_MACHINE, kOperatorLogoKey)),
      operatorName_(key_, u"EnableOperatorName") {}

OperatorLogoCustomization::~OperatorLogoCustomization() {
  radio_.reset();
  if (Dispatcher* dispatcher = Dispatcher::TryInstance()) dispatcher->Cancel(ownerId_);
}

void OperatorLogoCustomization::Init() {
  VELORA_ASSERT(OnUiThread());
  // Taken before anything else, so any completion already posted for an earlier lookup no longer
  // matches.
  const uint32_t lookup = ++lookup_;
  radio_.reset();
  std::vector<Velora::string> networks;
  key_->Open(0);
  key_->ListSubkeys(networks);
  // With no network sub-keys, no prefix can match, so the radio is not asked and an empty path is
  // reported.
  if (!networks.empty()) {
    radio_ = std::make_unique<CRil>([this, lookup](const Velora::string& identity) {
      const Velora::string path = GetLogoPath(identity);
      Dispatcher::Post(ownerId_, [this, lookup, path] { Complete(lookup, path); });
    });
    if (radio_->Open()) return;
  }
  // Also reached when Open fails; the radio then stays until Complete releases it.
  Dispatcher::Post(ownerId_, [this, lookup] { Complete(lookup, Velora::string()); });
}

void OperatorLogoCustomization::Complete(uint32_t lookup, const Velora::string& path) {
  if (lookup != lookup_) return;
  // Released here, on the UI thread, never inside the radio's own callback.
  radio_.reset();
  OnLoadLogoComplete.Fire(GetScriptObject(), path);
}

Velora::string OperatorLogoCustomization::GetLogoPath(const Velora::string& identity) {
  NKDbgPrintfW(u"\t\tOperatorLogoCustomization : GetLogoPath\t\t: (%s)\r\n", identity.c_str());
  // The prefix becomes part of a key's path: anything but five digits could
  // climb to another key ("\") or name the parent's own "Logo".
  if (!IsNetworkPrefix(identity)) return Velora::string();
  Velora::string name(kOperatorLogoKey);
  name += u"\\";
  name += identity;
  RegistryKey network(HKEY_LOCAL_MACHINE, name);
  Velora::string path;
  if (!network.Open(0) || !network.ReadString(u"Logo", path) ||
      GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    return Velora::string();
  }
  NKDbgPrintfW(u"\t\tOperatorLogoCustomization : strLogoPath\t\t: (%s)\r\n", path.c_str());
  return path;
}

}  // namespace Zeq::Services::CRIL
