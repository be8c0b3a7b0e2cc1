// The outside MMS client's program: an absolute device path configured under
// HKLM "Software\Velora\Device\Programs" as "MMSC.exe", never looked up by
// its bare name. It is started with a console of its own, as the client
// expects, and with its arguments as separate words, so that no text handed
// to it (an address, a key) can add arguments of its own.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace mms {

inline constexpr char16_t kClientProgram[] = u"MMSC.exe";

// nullopt when the value is missing, empty or not an absolute path.
std::optional<std::u16string> ClientProgramPath();

// False when no program is configured or it cannot be started.
bool StartClient(std::span<const std::u16string> arguments);

}  // namespace mms
