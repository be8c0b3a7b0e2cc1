// Whether the home screen is seen, and the event that tells when that
// changes: the application hands both over when it is made, before any
// script runs, since nothing here may reach the application itself. Without
// an application (and in tests that give their own) the home screen counts
// as hidden.
#pragma once

#include <functional>

#include "foundation/events/event.h"

namespace Velora::Services::KvL {

struct AppVisibility {
  std::function<bool()> isVisible;
  zentrix::event<void()>* changed = nullptr;
};

// UI thread.
void SetAppVisibility(AppVisibility visibility);
const AppVisibility& CurrentAppVisibility();

}  // namespace Velora::Services::KvL
