/*
 * Registers the companion executable from the program directory under the favourites program's
 * name, so a start of that program runs the companion instead.
 */
#include "operators/favourites/favourites_companion.h"

#include "operators/names.h"
#include "platform/ce/kernel/companion_programs.h"

namespace Velora::Operator::RVN::MyKindred {

void RegisterFavouritesCompanion() {
  ce::RegisterCompanionProgram(Velora::Operators::Names::kFavouritesProgram,
                               ce::ProgramDirectory() / Velora::Operators::Names::kFavouritesCompanion);
}

}  // namespace Velora::Operator::RVN::MyKindred
