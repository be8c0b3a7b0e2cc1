// How long the suggestion worker leaves a failing server alone: from the
// third consecutive server error (500, 502 or 503) on, W(f - 2) seconds
// after the last one, where W(1) = 600 and W(k) = 120 * W(k - 1) + 600,
// never more than a day. Any other status clears it. Times are seconds of a
// monotonic clock.
#pragma once

#include <cstdint>

namespace Velora::Services::google_suggestion {

class BackOff {
 public:
  static constexpr uint64_t kLongestWait = 86400;

  // The wait after `failures` consecutive server errors (0 below three).
  static uint64_t WaitSeconds(uint32_t failures);

  bool Waiting(uint64_t now) const;
  void ServerError(uint64_t now);
  void OtherStatus();
  uint32_t Failures() const { return failures_; }

 private:
  uint32_t failures_ = 0;
  uint64_t lastFailure_ = 0;
};

}  // namespace Velora::Services::google_suggestion
