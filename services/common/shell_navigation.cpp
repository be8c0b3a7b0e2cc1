#include "services/common/shell_navigation.h"

#include <memory>

#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/velora_assert.h"

namespace Velora::Services {
namespace {

// The UI thread's alone, and the program's globals' before and after it.
std::unique_ptr<NavigateToEvent>& Slot() {
  static std::unique_ptr<NavigateToEvent> slot;
  return slot;
}

}  // namespace

NavigateToEvent& OnNavigateToEvent() {
  VELORA_ASSERT(OnUiThread());
  auto& slot = Slot();
  if (!slot) CreateOnNavigateToEvent();
  return *slot;
}

void CreateOnNavigateToEvent() { Slot() = std::make_unique<NavigateToEvent>(); }

void DestroyOnNavigateToEvent() { Slot().reset(); }

}  // namespace Velora::Services
