/*
 * Looks up the configured client program and starts it with the given arguments and
 * CREATE_NEW_CONSOLE. A registry failure or an unusable path means the program is not started.
 */
#include "platform/mms/client_program.h"

#include "platform/ce/errors.h"
#include "platform/ce/kernel/process.h"
#include "platform/ce/registry/registry.h"

namespace mms {
namespace {

constexpr char16_t kProgramsKey[] = u"Software\\Velora\\Device\\Programs";

}  // namespace

std::optional<std::u16string> ClientProgramPath() {
  std::u16string path;
  if (FAILED(ce::RegistryReadString(HKEY_LOCAL_MACHINE, kProgramsKey, kClientProgram, &path))) return std::nullopt;
  // Only a path starting with a slash or a backslash is accepted.
  if (path.empty() || (path[0] != u'\\' && path[0] != u'/')) return std::nullopt;
  return path;
}

bool StartClient(std::span<const std::u16string> arguments) {
  const auto program = ClientProgramPath();
  return program && StartProgramWithArguments(program->c_str(), arguments, CREATE_NEW_CONSOLE) != FALSE;
}

}  // namespace mms
