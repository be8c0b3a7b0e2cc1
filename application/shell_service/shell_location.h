// The names of the places outside the shell that scripts open by number or
// by name (ShellLocation, shell_navigation.h): the platform's screens, the
// maker's companion programs, an operator edition's stock program and the
// video-site client. What each one starts is in location_actions.h.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "services/common/shell_navigation.h"

namespace Velora::Services {

struct ShellLocationName {
  ShellLocation value;
  const char* name;     // scripts see it as "ShellLocation_" + name
  bool byName;          // NavigateTo knows it as "ShellLocation::" + name
  const char* logName;  // in the "Shellout Type: " line
};

// Every location but Custom, in the order of their values.
std::span<const ShellLocationName> ShellLocationNames();

// The name the "Shellout Type: " line gives the location: "unknown" for
// those without one and for numbers outside the table.
std::u16string_view ShellLocationLogName(int32_t location);

// The location a target names after "ShellLocation::", compared exactly;
// nullopt for none and for locations reachable by number only.
std::optional<ShellLocation> ShellLocationByName(std::u16string_view name);

}  // namespace Velora::Services
