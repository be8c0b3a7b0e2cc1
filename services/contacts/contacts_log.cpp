#include "services/contacts/contacts_log.h"

namespace Velora::services::contacts {
namespace {

// Set and read on the UI thread only.
Velora::Log::ScopedLogPtr& Channel() {
  static Velora::Log::ScopedLogPtr channel;
  return channel;
}

}  // namespace

void SetContactsLog(Velora::Log::ScopedLogPtr log) { Channel() = std::move(log); }

Velora::Log::ScopedLogPtr ContactsLog() { return Channel(); }

}  // namespace Velora::services::contacts
