#include "platform/ce/windows/idle_hook.h"

namespace ce {
namespace {

thread_local std::function<void()> t_idleHook;

}  // namespace

void SetIdleHook(std::function<void()> hook) { t_idleHook = std::move(hook); }

namespace detail {

bool RunIdleHook() {
  if (!t_idleHook) return false;
  // A copy: the hook may replace itself.
  const std::function<void()> hook = t_idleHook;
  hook();
  return true;
}

}  // namespace detail
}  // namespace ce
