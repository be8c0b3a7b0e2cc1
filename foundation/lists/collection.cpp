#include "foundation/lists/collection.h"

namespace Velora {

// Out of line: the vtable and the events' destruction live in one place.
ICollectionNotify::~ICollectionNotify() = default;

}  // namespace Velora
