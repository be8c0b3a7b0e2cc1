// The URL of the running executable, filled from a module-name query. The
// query is a parameter so that its failure can be shown without breaking the
// device's own answer.
#pragma once

#include "foundation/url/url.h"
#include "platform/ce/types.h"

namespace zentrix {

using ModuleNameQuery = DWORD (*)(HMODULE module, char16_t* buffer, DWORD size);

// Answers `cache` when it already names a place; otherwise fills it from the
// query (throws std::runtime_error when the query answers nothing).
const URL& LoadModuleUrl(URL& cache, ModuleNameQuery query);

}  // namespace zentrix
