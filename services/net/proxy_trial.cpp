/*
 * Runs at most one trial at a time. TryAlternatePath starts it with the opposite of the stored
 * ignore-proxy choice, and ReportResult ends it, storing that choice only when the trial request
 * completed.
 */
#include "services/net/proxy_trial.h"

#include "services/net/connection_settings.h"

namespace Velora::Services {

int ProxyTrial::TryAlternatePath(bool hasProxy) {
  if (running_) return 1;
  if (resultKnown_) return lastResult_ ? 1 : 0;
  if (!hasProxy) return 0;
  running_ = true;
  ignoreProxy_ = ReadIgnoreProxy() == 0;
  return 1;
}

void ProxyTrial::ReportResult(bool fromTrial, int completed) {
  if (!running_ || !fromTrial) return;
  if (completed == 1) WriteIgnoreProxy(ignoreProxy_);
  running_ = false;
  resultKnown_ = true;
  lastResult_ = completed == 1;
}

}  // namespace Velora::Services
