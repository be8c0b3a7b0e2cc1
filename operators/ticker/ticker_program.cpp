/*
 * Starts the outside ticker programs by the command registered under their keys, and registers the
 * program that stands in for both.
 */
#include "operators/ticker/ticker_program.h"

#include <string>

#include "operators/names.h"
#include "platform/ce/kernel/companion_programs.h"
#include "platform/ce/kernel/process.h"
#include "platform/ce/registry/registry.h"

namespace Zeq::Services::RSSReader {

void StartTickerProgram(const char16_t* programKey, std::u16string_view commandLine) {
  std::u16string program;
  // If the "launch" string is missing, the program name stays empty and CreateProcessW is still
  // called with it.
  if (ce::RegistryReadString(HKEY_LOCAL_MACHINE, programKey, u"launch", &program) != S_OK) program.clear();
  const std::u16string line(commandLine);
  CreateProcessW(program.c_str(), line.c_str(), CREATE_NEW_CONSOLE);
}

void RegisterTickerCompanions() {
  for (const char16_t* program :
       {Velora::Operators::Names::kTickerFeedProgram, Velora::Operators::Names::kTickerWatchProgram}) {
    // Both programs map to the same file in the program directory.
    ce::RegisterCompanionProgram(program, ce::ProgramDirectory() / "velora-ticker-program");
  }
}

}  // namespace Zeq::Services::RSSReader
