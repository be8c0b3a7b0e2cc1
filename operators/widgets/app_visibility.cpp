/*
 * Holds the one AppVisibility the application supplies, in a static built empty on first use.
 */
#include "operators/widgets/app_visibility.h"

#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/velora_assert.h"

namespace Velora::Services::KvL {
namespace {

AppVisibility& Current() {
  static AppVisibility visibility;
  return visibility;
}

}  // namespace

void SetAppVisibility(AppVisibility visibility) {
  VELORA_ASSERT(OnUiThread());
  // Replaces the whole record; later calls to CurrentAppVisibility return the new one.
  Current() = std::move(visibility);
}

const AppVisibility& CurrentAppVisibility() { return Current(); }

}  // namespace Velora::Services::KvL
