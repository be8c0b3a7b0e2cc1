// Push mail as the synchronisation settings hold it: on when the peak or the
// off-peak frequency is -1 (as items arrive), off when neither is.
#pragma once

#include <string>

namespace Velora::Services {

// The provisioning document that asks for the server and both frequencies.
std::u16string PushMailQueryDocument();
// The one that sets both frequencies to -1 (on) or 0 (off).
std::u16string PushMailSetDocument(bool on);

// 1 on, 0 off, -1 when the settings cannot be read or no server is set.
int QueryPushMailState();

// Writes "PushMailOn" and "ActiveSyncConfigured" under HKCU
// "Software\Zeq\Velora" from QueryPushMailState.
void SyncPushMailState();

}  // namespace Velora::Services
