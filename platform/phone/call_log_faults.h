// What tests drive in the phone's call log: a failure that one of its four
// calls is to answer instead of doing the work. Process-wide; a test clears
// it before it starts.
#pragma once

#include "platform/ce/types.h"

namespace phone {

enum class CallLogCall { Open, Seek, Read, Close, kCount };

// Counts the call and answers the failure injected for it, S_OK otherwise.
HRESULT CallLogExchange(CallLogCall call);

// After `passing` more calls that succeed, the next call fails with `hr`.
void InjectCallLogFailure(CallLogCall call, HRESULT hr, int passing = 0);
// Nothing pending.
void ClearCallLogFailures();

}  // namespace phone
