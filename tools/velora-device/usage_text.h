// How velora-device lays out its usage: a header, every command's forms with
// their descriptions in one column, and where the device root comes from.
#pragma once

#include <span>
#include <string>

#include "tools/velora-device/commands.h"

namespace velora::device {

std::string FormatUsage(std::span<const Command* const> commands);

}  // namespace velora::device
