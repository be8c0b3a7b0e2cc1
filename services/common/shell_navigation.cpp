#include "services/common/shell_navigation.h"

#include <memory>

#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/velora_assert.h"

namespace Velora::Services {
namespace {

// The UI thread's alone, and the program's globals' before and after it.
std::unique_ptr<NavigateToEvent>& Slot() {
  static std::unique_ptr<NavigateToEvent> slot;
  return slot;
}

// Given before WinMain and taken back at exit, read on the UI thread.
LocationNavigator g_navigator = nullptr;

}  // namespace

NavigateToEvent& OnNavigateToEvent() {
  VELORA_ASSERT(OnUiThread());
  auto& slot = Slot();
  if (!slot) CreateOnNavigateToEvent();
  return *slot;
}

void CreateOnNavigateToEvent() { Slot() = std::make_unique<NavigateToEvent>(); }

void DestroyOnNavigateToEvent() { Slot().reset(); }

void SetLocationNavigator(LocationNavigator navigator) { g_navigator = navigator; }

void NavigateToLocation(int32_t location, const Velora::string& argument) {
  VELORA_ASSERT(OnUiThread());
  if (g_navigator == nullptr) {
    NKDbgPrintfW(u"Shell navigation: nothing opens location %d (no shell service): %s\n", location, argument.view());
    return;
  }
  g_navigator(location, argument);
}

}  // namespace Velora::Services
