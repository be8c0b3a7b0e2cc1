// Who hears of the messages' changes in this process: the advise sinks, each
// for one store and mask, and one notifier thread that follows the change
// log of messages.db (every process appends to it) while any sink is
// registered, calling each sink once per commit, in commit order. In the
// synchronous mode tests use, no thread runs: the committing call itself
// calls this process's sinks before it returns.
#pragma once

#include <vector>

#include "platform/mapi/entry_ids.h"
#include "platform/mapi/mapi_objects.h"
#include "platform/mapi/messages_db.h"

namespace mapi {

// 0 when the notifier cannot follow the log.
ULONG AddAdvise(int64_t store, ULONG mask, const SessionPrefix& prefix, boost::intrusive_ptr<IMAPIAdviseSink> sink);
// False for a connection that is not registered. A delivery already under
// way may still reach the sink once.
bool RemoveAdvise(ULONG connection);

void SetSynchronousNotifications(bool synchronous);
// Called after each commit with the changes it logged.
void DeliverCommitted(const std::vector<Change>& changes);

}  // namespace mapi
