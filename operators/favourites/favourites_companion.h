// The favourites program is a companion here: a start of it on the device
// starts our own program in its place, with the same arguments.
#pragma once

namespace Velora::Operator::RVN::MyKindred {

void RegisterFavouritesCompanion();

}  // namespace Velora::Operator::RVN::MyKindred
