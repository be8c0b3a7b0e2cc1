// The outside ticker programs: each is named by the string "launch" under
// its own key of the machine, and started with a command line; whether it
// started is not looked at.
#pragma once

#include <string_view>

namespace Zeq::Services::RSSReader {

void StartTickerProgram(const char16_t* programKey, std::u16string_view commandLine);

// Makes our stand-in program ("velora-ticker-program", beside the shell)
// the companion of both ticker programs' files: a device that holds such a
// file starts it.
void RegisterTickerCompanions();

}  // namespace Zeq::Services::RSSReader
