// Starting another program of the phone. The programs are the phone's own,
// not this host's: a start is an event outside the shell, written to the
// launch journal as "launch PROGRAM" or "launch PROGRAM COMMAND-LINE".
#pragma once

#include "platform/ce/types.h"

// FALSE with ERROR_INVALID_PARAMETER for a missing or empty program name,
// ERROR_WRITE_FAULT when the journal cannot be written.
BOOL CreateProcessW(LPCWSTR program, LPCWSTR commandLine);
