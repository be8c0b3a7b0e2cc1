#include "platform/ce/windows/message_origin.h"

#include <optional>

#include "platform/ce/windows/internal/procedure_call.h"

namespace {

thread_local bool t_fromOtherProcess = false;
// The last message this thread took from its queue, when another process posted it.
thread_local std::optional<MSG> t_takenFromOtherProcess;

// Restores the outer origin when the procedure returns (or throws): a
// procedure may send itself a message while it handles another process's,
// and the outer one is still that process's.
class OriginScope {
 public:
  explicit OriginScope(bool fromOtherProcess) : outer_(t_fromOtherProcess) { t_fromOtherProcess = fromOtherProcess; }
  ~OriginScope() { t_fromOtherProcess = outer_; }
  OriginScope(const OriginScope&) = delete;
  OriginScope& operator=(const OriginScope&) = delete;

 private:
  bool outer_;
};

bool SameMessage(const MSG& a, const MSG& b) {
  return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam &&
         a.time == b.time && a.pt.x == b.pt.x && a.pt.y == b.pt.y;
}

}  // namespace

namespace ce {

bool InMessageFromOtherProcess() { return t_fromOtherProcess; }

}  // namespace ce

namespace ce::detail {

LRESULT CallWindowProcedure(WNDPROC procedure, const MSG& message, bool fromOtherProcess) {
  if (fromOtherProcess && message.message == WM_CREATE) {
    return DefWindowProcW(message.hwnd, message.message, message.wParam, message.lParam);
  }
  const OriginScope scope(fromOtherProcess);
  return procedure(message.hwnd, message.message, message.wParam, message.lParam);
}

void NoteTakenFromOtherProcess(const MSG& message) { t_takenFromOtherProcess = message; }

void NoteTakenFromThisProcess() { t_takenFromOtherProcess.reset(); }

bool TakenFromOtherProcess(const MSG& message) {
  return t_takenFromOtherProcess && SameMessage(*t_takenFromOtherProcess, message);
}

}  // namespace ce::detail
