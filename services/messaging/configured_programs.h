// Where the phone's messaging program and the outside MMS client's transport
// library are: absolute paths under HKLM "Software\Velora\Device\Programs",
// one value per file name ("tmail.exe", "MMSTransport.Dll"). A program is
// never started or loaded by its bare name, which any file of that name
// earlier on the search path would answer.
#pragma once

#include <optional>
#include <string>

namespace Velora::database {

inline constexpr char16_t kMessagingProgram[] = u"tmail.exe";
inline constexpr char16_t kMmsTransportLibrary[] = u"MMSTransport.Dll";

// nullopt when the value is missing, empty or not an absolute path.
std::optional<std::u16string> ConfiguredProgram(const char16_t* fileName);

}  // namespace Velora::database
