/*
 * Maps registry sub-key names to slot numbers with a lenient decimal parse, lists a root's
 * sub-keys, and finds the sub-key name for a slot, falling back to plain decimal.
 */
#include "services/launcher/slot_keys.h"

#include "foundation/io/registry_key.h"

namespace Zeq::Services::Launcher {
namespace {

// Space and the control characters from tab through carriage return.
bool IsScanBlank(char16_t unit) { return unit == u' ' || (unit >= u'\t' && unit <= u'\r'); }

}  // namespace

std::optional<int64_t> SlotNumberOf(std::u16string_view name) {
  size_t at = 0;
  while (at < name.size() && IsScanBlank(name[at])) ++at;
  bool negative = false;
  if (at < name.size() && (name[at] == u'+' || name[at] == u'-')) negative = name[at++] == u'-';
  if (at == name.size() || name[at] < u'0' || name[at] > u'9') return std::nullopt;
  int64_t number = 0;
  // Past ten digits the value is out of every slot range; stop before it overflows.
  for (int digits = 0; at < name.size() && name[at] >= u'0' && name[at] <= u'9' && digits < 12; ++at, ++digits) {
    number = number * 10 + (name[at] - u'0');
  }
  return negative ? -number : number;
}

std::optional<std::vector<Velora::string>> SlotKeyNames(const Velora::string& root) {
  RegistryKey key(HKEY_LOCAL_MACHINE, root);
  std::vector<Velora::string> names;
  if (!key.ListSubkeys(names)) return std::nullopt;
  return names;
}

Velora::string SlotKeyName(const std::vector<Velora::string>& names, int32_t slot) {
  for (const Velora::string& name : names) {
    // An unreadable name gives nullopt, which equals no slot.
    if (SlotNumberOf(name.view()) == slot) return name;
  }
  Velora::string decimal;
  decimal.format(u"%d", slot);
  return decimal;
}

}  // namespace Zeq::Services::Launcher
