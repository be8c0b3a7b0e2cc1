/*
 * Hands out one log object, built on first call and shared by all callers.
 */
#include "services/machine_status/ringtones/ringtones_log.h"

namespace Velora::Services::Ringtones {

Velora::Log::ServiceLog& RingtonesLog() {
  static Velora::Log::ServiceLog log;
  return log;
}

}  // namespace Velora::Services::Ringtones
