/*
 * Looks up a program's path by its file name in the machine registry. Only values that start with
 * a backslash or slash are accepted.
 */
#include "services/messaging/configured_programs.h"

#include "platform/ce/errors.h"
#include "platform/ce/registry/registry.h"

namespace Velora::database {
namespace {

constexpr char16_t kProgramsKey[] = u"Software\\Velora\\Device\\Programs";
constexpr UINT kPathCapacity = 260;

}  // namespace

std::optional<std::u16string> ConfiguredProgram(const char16_t* fileName) {
  char16_t path[kPathCapacity] = {};
  if (FAILED(RegistryGetString(HKEY_LOCAL_MACHINE, kProgramsKey, fileName, path, kPathCapacity))) return std::nullopt;
  // An empty value fails here as well, because its first unit is the terminator.
  if (path[0] != u'\\' && path[0] != u'/') return std::nullopt;
  return std::u16string(path);
}

}  // namespace Velora::database
