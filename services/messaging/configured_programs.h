// Where the phone's messaging program is: an absolute path under HKLM
// "Software\Velora\Device\Programs", one value per file name ("tmail.exe").
// A program is never started by its bare name, which any file of that name
// earlier on the search path would answer.
#pragma once

#include <optional>
#include <string>

namespace Velora::database {

inline constexpr char16_t kMessagingProgram[] = u"tmail.exe";

// nullopt when the value is missing, empty or not an absolute path.
std::optional<std::u16string> ConfiguredProgram(const char16_t* fileName);

}  // namespace Velora::database
