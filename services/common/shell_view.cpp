/*
 * Keeps the application's shell-view source in a function-local static and asks it for every
 * snapshot, on the UI thread only.
 */
#include "services/common/shell_view.h"

#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/velora_assert.h"

namespace Velora::Services {
namespace {

// The UI thread's alone.
std::function<ShellView()>& Source() {
  static std::function<ShellView()> source;
  return source;
}

}  // namespace

void SetShellViewSource(std::function<ShellView()> source) {
  VELORA_ASSERT(OnUiThread());
  Source() = std::move(source);
}

ShellView CurrentShellView() {
  VELORA_ASSERT(OnUiThread());
  // With no source set, the answer is a default ShellView, which is not visible.
  return Source() ? Source()() : ShellView{};
}

}  // namespace Velora::Services
