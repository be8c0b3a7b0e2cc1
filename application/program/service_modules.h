// The one place that names every service module the program links: the
// shell hands each of them to every movie's Lua state as a loader in
// package.preload.
#pragma once

#include <span>

#include "application/pages/movie_script_state.h"

namespace Velora::Program {

std::span<const ServiceModule> ServiceModules();

}  // namespace Velora::Program
