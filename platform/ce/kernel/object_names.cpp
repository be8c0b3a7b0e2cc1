/*
 * Turns object names into host file names and makes the run/ folder that holds them.
 */
#include "platform/ce/kernel/object_names.h"

#include "platform/ce/files/device_root.h"
#include "platform/ce/files/private_folder.h"

namespace ce {

std::string EscapedObjectName(std::u16string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (const char16_t unit : name) {
    const bool plain = (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
                       (unit >= u'0' && unit <= u'9') || unit == u'-' || unit == u'_';
    if (plain) {
      escaped += static_cast<char>(unit);
      continue;
    }
    escaped += '%';
    // The shifts 12, 8, 4 and 0 emit four hex digits, most significant first, so "." (0x002E)
    // becomes "%002E"; the fixed width keeps escapes from running together.
    for (int shift = 12; shift >= 0; shift -= 4) escaped += kHex[(unit >> shift) & 0xF];
  }
  return escaped;
}

std::optional<std::filesystem::path> PrivateRunFolder(std::string_view folder) {
  const auto run = RunDirectory();
  const auto directory = run / folder;
  // run/ is made before its subfolder, because the subfolder cannot be created without it.
  for (const auto& path : {run, directory}) {
    if (!MakePrivateFolder(path)) return std::nullopt;
  }
  return directory;
}

}  // namespace ce
