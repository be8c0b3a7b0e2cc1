/*
 * Maps a location number to a fixed program and command line from a table indexed by the
 * enumeration value.
 */
#include "operators/pellam/pellam_navigation.h"

#include "platform/ce/kernel/process.h"

namespace Velora::Operators::Pellam {

void Pellam::NavigateTo(PellamLocation::Value location, Velora::string) {
  struct Start {
    const char16_t* program;
    const char16_t* commandLine;
  };
  static constexpr Start kStarts[] = {
      {u"\\Application Data\\KOB_APP\\KOB_CALLPLAN.exe", u""},
      {u"\\Application Data\\KOB_APP\\KOB_OPT.exe", u"DEVSTAT"},
      {nullptr, nullptr},
      {u"fexplore.exe", u"\\My Documents"},
  };
  // Rejects negative numbers and any past the four entries; 5 starts nothing, and neither does
  // HomeTab (2), through its null program.
  if (location < 0 || location >= static_cast<int32_t>(std::size(kStarts))) return;
  const Start& start = kStarts[location];
  if (start.program != nullptr) CreateProcessW(start.program, start.commandLine, 0);
}

}  // namespace Velora::Operators::Pellam
