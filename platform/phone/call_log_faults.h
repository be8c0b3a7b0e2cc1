// What tests drive in the phone's call log: how often each of its four calls
// was made, and a failure one of them is to answer instead of doing the
// work. Process-wide; a test clears it before it starts.
#pragma once

#include "platform/ce/types.h"

namespace phone {

enum class CallLogCall { Open, Seek, Read, Close, kCount };

// Counts the call and answers the failure injected for it, S_OK otherwise.
HRESULT CallLogExchange(CallLogCall call);

// After `passing` more calls that succeed, the next call fails with `hr`.
void InjectCallLogFailure(CallLogCall call, HRESULT hr, int passing = 0);
// How many calls were made since the last clear, failed ones included.
int CallLogCallCount(CallLogCall call);
// Nothing pending, every count 0.
void ClearCallLogFailures();

}  // namespace phone
