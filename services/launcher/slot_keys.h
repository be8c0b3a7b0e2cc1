// The registry layout of a slot list: under a root key of HKEY_LOCAL_MACHINE
// one sub-key per item, named by the item's slot number in decimal, holding
// "Path", "DispName", "IconPath" and, for the composite launcher,
// "IsReadOnly".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "foundation/strings/bstring.h"

namespace Zeq::Services::Launcher {

// The number a decimal reading of the name's beginning gives, as a "%d" scan
// reads it (leading blanks and a sign allowed, anything after the digits
// ignored); nullopt when no number leads the name.
std::optional<int64_t> SlotNumberOf(std::u16string_view subKeyName);

// The sub-keys of the root, in the registry's order; nullopt when the root
// cannot be opened.
std::optional<std::vector<Velora::string>> SlotKeyNames(const Velora::string& root);

// The sub-key that holds the slot: an existing one whose name reads as the
// slot number ("03" for 3), else the plain decimal name.
Velora::string SlotKeyName(const std::vector<Velora::string>& names, int32_t slot);

}  // namespace Zeq::Services::Launcher
