// The machine-status properties by name, as `velora-device status` reads,
// writes and watches them.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "foundation/events/event.h"
#include "services/machine_status/machine_status.h"

namespace velora::device {

// Refused: the registry refused the write, and left why as the thread's
// last error.
enum class SetOutcome { Written, ReadOnly, Refused, BadValue };

struct StatusProperty {
  std::string_view name;
  std::string (*read)(Velora::Services::MachineStatus& status);
  // The text as printed; a read-only property is not written. What the
  // property's setter or unconverter throws passes on.
  SetOutcome (*write)(Velora::Services::MachineStatus& status, std::string_view text);
  zentrix::event<void()>& (*changed)(Velora::Services::MachineStatus& status);
};

// Every property, in the service's order.
std::span<const StatusProperty> StatusProperties();

// Null for a name that is none of them.
const StatusProperty* FindStatusProperty(std::string_view name);

}  // namespace velora::device
