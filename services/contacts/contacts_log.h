// The channel "Contacts" that the contacts service writes to: handed over by
// the application at start-up; until then, and when none is given, nothing is
// written.
#pragma once

#include "foundation/log/log.h"
#include "foundation/log/log_stream.h"

namespace Velora::services::contacts {

void SetContactsLog(Velora::Log::ScopedLogPtr log);
Velora::Log::ScopedLogPtr ContactsLog();

// A line on the channel, built only when the level is enabled.
template <class Write>
void LogContacts(int32_t level, Write write) {
  const Velora::Log::ScopedLogPtr log = ContactsLog();
  if (log && log->IsEnabled(level)) write(*log->CreateStream(level));
}

}  // namespace Velora::services::contacts
