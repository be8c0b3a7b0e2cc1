// The workers that refresh the push-mail values in the background. Each runs
// on a thread of its own and touches only the registry; the program waits for
// those still running before it removes its dispatcher, which the values they
// build need.
#pragma once

#include <chrono>

namespace Velora::Services {

// Starts a worker that runs SyncPushMailState and returns at once. A worker
// lets nothing escape: a failure writes one debug line and nothing else.
void StartRegistrySync();

// Waits until every worker has ended or the time is up, and joins those that
// ended; true when none is left running.
bool WaitForRegistrySyncs(std::chrono::milliseconds timeout);

}  // namespace Velora::Services
