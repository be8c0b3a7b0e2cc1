// Crash dumps: one text file per crash in \ZeqLog naming the exception, this
// process and its modules with their debug records, the call stack and the
// memory use. A dump is written from a fault signal's handler too, so the
// writer works in fixed buffers with plain system calls; what needs memory
// (the folder's host path, the stack walker) is made ready beforehand. Three
// steps still take a lock that the faulting code may hold: the phone's clock,
// the loader's module list and the debug output. The filter's watchdog ends a
// process that hangs there.
#pragma once

#include <cstdint>

namespace Velora {

// Maps \ZeqLog under the device root in force and readies the stack walker.
// Called again after the device root changes; until called, no dump is written.
void PrepareCrashDumps();

// Writes Velora_<local time>.dmp into the prepared folder, made when missing;
// a name taken within the same second gets _1, _2... `address` is where a
// fault happened, 0 for a C++ exception. False when the dump could not be
// written whole.
bool WriteCrashDump(uint32_t code, uint32_t address);

}  // namespace Velora
