/*
 * Reads one system colour from the registry value named by its index.
 */
#include "platform/ce/sys_color.h"

#include <string>

#include "platform/ce/registry/registry.h"

namespace {

constexpr DWORD kWhite = 0x00FFFFFF;

}  // namespace

DWORD GetSysColor(int index) {
  const std::string digits = std::to_string(index);
  // Each decimal digit is ASCII, so it widens to one UTF-16 unit.
  const std::u16string name(digits.begin(), digits.end());
  DWORD color = 0;
  // A failed read answers white; a read that succeeds is answered as stored, without a check.
  if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kSysColorKey, name.c_str(), &color))) return kWhite;
  return color;
}
