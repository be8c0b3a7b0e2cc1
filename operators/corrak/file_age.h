// How long ago a file of the phone was last written.
#pragma once

#include <optional>
#include <string_view>

#include "platform/ce/types.h"

namespace Velora::Services::CorrakBootstrap {

// The file's last write (UTC); none when there is no such file.
std::optional<FILETIME> LastWriteTime(std::u16string_view cePath);

}  // namespace Velora::Services::CorrakBootstrap
