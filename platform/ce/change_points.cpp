/*
 * Holds the one hook atomically, so one thread may set it while another reaches a point.
 */
#include "platform/ce/change_points.h"

#include <atomic>

namespace ce {
namespace {

std::atomic<ChangePointHook> g_hook{nullptr};

}  // namespace

void SetChangePointHook(ChangePointHook hook) { g_hook.store(hook); }

void ReachChangePoint(std::string_view point) {
  if (const ChangePointHook hook = g_hook.load()) hook(point);
}

}  // namespace ce
