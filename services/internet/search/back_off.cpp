#include "services/internet/search/back_off.h"

#include <algorithm>

namespace Velora::Services::google_suggestion {

uint64_t BackOff::WaitSeconds(uint32_t failures) {
  if (failures < 3) return 0;
  uint64_t wait = 600;
  // Once capped it stays capped: the loop ends there, however many failures.
  for (uint32_t k = 2; k <= failures - 2 && wait < kLongestWait; ++k) wait = 120 * wait + 600;
  return std::min(wait, kLongestWait);
}

bool BackOff::Waiting(uint64_t now) const { return now - lastFailure_ < WaitSeconds(failures_); }

void BackOff::ServerError(uint64_t now) {
  if (failures_ != UINT32_MAX) ++failures_;
  lastFailure_ = now;
}

void BackOff::OtherStatus() {
  failures_ = 0;
  lastFailure_ = 0;
}

}  // namespace Velora::Services::google_suggestion
