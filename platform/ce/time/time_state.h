// Setting the phone's clock, and the time the phone publishes for its
// programs: "Time" under HKEY_LOCAL_MACHINE "System\State\DateTime", the
// local time as a SYSTEMTIME (REG_BINARY), rewritten at every set of the clock
// and, while a shell runs, at every new minute, so that watchers of the value
// hear the clock move.
#pragma once

#include <memory>

#include "platform/ce/types.h"

inline constexpr char16_t kDateTimeStateKey[] = u"System\\State\\DateTime";
inline constexpr char16_t kTimeStateValue[] = u"Time";

// Sets the phone's clock to the given UTC time and publishes it; FALSE for an
// invalid time (ERROR_INVALID_PARAMETER as the thread's last error) or when
// the clock cannot be kept (why as the last error: the full disk, the
// read-only root).
BOOL SetSystemTime(const SYSTEMTIME* utc);

namespace ce {

// Writes "Time" now; false when the registry refuses.
bool PublishTimeState();

// While it exists, a thread of its own publishes the time at each new minute
// of the phone's clock (with a fake clock installed: when an advance reaches
// one).
class MinuteTimePublisher {
 public:
  MinuteTimePublisher();
  ~MinuteTimePublisher();
  MinuteTimePublisher(const MinuteTimePublisher&) = delete;
  MinuteTimePublisher& operator=(const MinuteTimePublisher&) = delete;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace ce
