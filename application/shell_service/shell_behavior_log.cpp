// Gestures counted for the device's usage statistics.
#include <array>

#include "application/shell_service/shell.h"
#include "application/shell_service/shell_log.h"
#include "foundation/io/registry_key.h"
#include "platform/ce/format.h"

namespace Velora::Services {
namespace {

// Indexed by kind, so kind 1 counts under TapTab; a name added here widens the kinds accepted
// below.
constexpr std::array<const char16_t*, 7> kBehaviorNames{
    u"DragTab", u"TapTab", u"GestureLeftRight", u"DPADLeftRight", u"GestureUpDown", u"ArrowUpDown", u"DPADUpDown"};

}  // namespace

void Shell::LogUserBehavior(int32_t kind) {
  if (kind < 0 || kind >= static_cast<int32_t>(kBehaviorNames.size())) return;
  const char16_t* name = kBehaviorNames[static_cast<size_t>(kind)];
  RegistryKey key(HKEY_LOCAL_MACHINE, u"Software\\Zeq\\Velora\\BehaviorLog");
  // If the read leaves count untouched, it starts from 0 and the first gesture writes 1; the log
  // line follows only a successful write.
  uint32_t count = 0;
  key.ReadDword(name, count);
  ++count;
  if (!key.WriteDword(name, count)) return;
  WriteShellLine(ce::Format(u"[LogUserBehavior.%s] %u", name, count));
}

}  // namespace Velora::Services
