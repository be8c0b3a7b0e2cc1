// The phone library's call-log screen, shown outside Velora: the journal line
// "screen call log FILTER", the filter in decimal.
#pragma once

#include "platform/ce/types.h"

// 0 when shown; ERROR_WRITE_FAULT when the journal cannot be written.
LONG PhoneShowCallLog(DWORD filter);
