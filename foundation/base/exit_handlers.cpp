#include "foundation/base/exit_handlers.h"

#include <vector>

#include "platform/ce/annotated_mutex.h"

namespace Velora {
namespace {

ce::Mutex g_mutex;
// The handlers not run yet, in registration order. Made at the first
// registration and never freed, so that an owner may register from the
// constructor of a global of its own, whatever the order of globals.
std::vector<ExitHandler>* g_handlers GUARDED_BY(g_mutex) = nullptr;

// The last registered handler, taken off the list; false when none is left.
bool TakeLast(ExitHandler* handler) {
  ce::MutexLock lock(g_mutex);
  if (g_handlers == nullptr || g_handlers->empty()) return false;
  *handler = g_handlers->back();
  g_handlers->pop_back();
  return true;
}

}  // namespace

void RegisterExitHandler(ExitHandler handler) {
  ce::MutexLock lock(g_mutex);
  if (g_handlers == nullptr) g_handlers = new std::vector<ExitHandler>();
  g_handlers->push_back(handler);
}

void RunExitHandlers(void (*announce)(const ExitHandler&)) {
  ExitHandler handler{};
  while (TakeLast(&handler)) {
    if (announce != nullptr) announce(handler);
    handler.run();
  }
}

}  // namespace Velora
