// How a live mail result follows its store's notifications, on the UI
// thread (the sink hands them over in order).
#include <algorithm>
#include <array>

#include "platform/ce/velora_assert.h"
#include "services/messaging/mail_log.h"
#include "services/messaging/mail_query_result.h"

namespace Velora::database {
namespace {

// The property identifiers whose change a listed message is read again for;
// any other change (its size, say) shows nowhere in a list.
constexpr std::array<ULONG, 12> kShownProperties = {
    0x0009, 0x001A, 0x0037, 0x0C15, 0x0C1A, 0x0C1F, 0x0E06, 0x0E07, 0x0E17, 0x1000, 0x3001, 0x8103};

// Only the identifier part of each changed tag is compared, so a change is matched whatever the
// property's type bits say.
bool ChangeIsShown(const PropertyTags& changed) {
  return std::any_of(changed.tags.begin(), changed.tags.end(), [](ULONG tag) {
    return std::find(kShownProperties.begin(), kShownProperties.end(), PROP_ID(tag)) != kShownProperties.end();
  });
}

std::span<const uint8_t> Bytes(const MessageID& id) { return {id.GetData(), id.GetSize()}; }

}  // namespace

// Identifiers are compared by the session rather than by bytes; with no session, or when the
// comparison fails, two identifiers are never the same.
bool MailQueryResult::SameEntry(const MessageID& a, const MessageID& b) const {
  ULONG same = FALSE;
  return m_session && SUCCEEDED(m_session->CompareEntryIDs(Bytes(a), Bytes(b), &same)) && same == TRUE;
}

// An empty folder identifier matches no queried folder.
bool MailQueryResult::IsQueryFolder(const MessageID& folder) const {
  if (folder.GetSize() == 0) return false;
  return std::any_of(
      m_folders.begin(), m_folders.end(), [&](const MessageID& queried) { return SameEntry(queried, folder); });
}

// A linear search that asks the session once per listed message; it gives null when the entry is
// not listed.
MailQueryResult::MessagePtr MailQueryResult::Listed(const MessageID& entry) const {
  const auto found = std::find_if(m_messages.begin(), m_messages.end(), [&](const MessagePtr& listed) {
    return SameEntry(listed->GetID(), entry);
  });
  return found != m_messages.end() ? *found : nullptr;
}

// The message is only bound here; its properties are read when the fetch timer fires after the
// delay.
void MailQueryResult::Queue(const MessageID& entry) {
  auto message = std::make_shared<MailMessage>();
  message->Bind(entry, m_store);
  m_pending.push_back(std::move(message));
  // Restarting the timer on each new message pushes the fetch back to a full delay after the
  // latest one.
  m_fetchTimer.Start();
}

// The timer stops once nothing waits, so it runs only while messages are pending.
void MailQueryResult::DropPending(const MessageID& entry) {
  m_pending.remove_if([&](const MessagePtr& waiting) { return SameEntry(waiting->GetID(), entry); });
  if (m_pending.empty()) m_fetchTimer.Stop();
}

void MailQueryResult::OnObjectCreated(MessageID entry, MessageID parent) {
  VELORA_ASSERT(OnUiThread());
  WriteMailLog(m_log, 1, u"Notification received: message created on the backend.");
  // Messages created outside the queried folders are ignored.
  if (!IsQueryFolder(parent)) return;
  // Select may have read it already when the notification comes after it.
  const bool waiting = std::any_of(m_pending.begin(), m_pending.end(), [&](const MessagePtr& message) {
    return SameEntry(message->GetID(), entry);
  });
  // A message that is already waiting or already listed is not queued again and fires no event.
  if (waiting || Listed(entry)) return;
  Queue(entry);
  MessageCreated(entry);
}

void MailQueryResult::OnObjectDeleted(MessageID entry) {
  VELORA_ASSERT(OnUiThread());
  WriteMailLog(m_log, 1, u"Notification received: message deleted on the backend.");
  // One that has not joined yet never will.
  DropPending(entry);
  // A deleted message that was still pending is never listed, so it returns here after the drop.
  MessagePtr message = Listed(entry);
  if (!message) return;
  WriteMailLog(m_log, 1, u"Found deleted message.");
  // The event fires now, but the row leaves the list only when the posted removal runs.
  MessageDeleted(entry);
  PostRemoval(std::move(message));
}

void MailQueryResult::OnObjectModified(MessageID entry, PropertyTags changed) {
  VELORA_ASSERT(OnUiThread());
  WriteMailLog(m_log, 1, u"Notification received: message changed on the backend.");
  // Changes limited to properties that no list shows fire no event and cause no fetch.
  if (!ChangeIsShown(changed)) return;
  MessagePtr message = Listed(entry);
  if (!message) return;
  WriteMailLog(m_log, 0, u"Notifying listview of change.");
  // The forced fetch refreshes the cached fields, so the replaced row shows the new values.
  message->FetchDataFromStore(true);
  WriteMailLog(m_log, 0, u"Fetched data.");
  PostReplacement(std::move(message));
  WriteMailLog(m_log, 0, u"Made items replaced call.");
  MessageChanged(entry);
}

void MailQueryResult::OnObjectMoved(MessageID entry, MessageID parent, MessageID oldEntry, MessageID oldParent) {
  VELORA_ASSERT(OnUiThread());
  WriteMailLog(m_log, 1, u"Notification received: message moved on the backend.");
  // Membership is decided by folder alone: leaving, entering, or staying in or out of the queried
  // folders.
  const bool fromQuery = IsQueryFolder(oldParent);
  const bool intoQuery = IsQueryFolder(parent);
  if (fromQuery) WriteMailLog(m_log, 0, u"Previous folder is part of selected query.");
  if (intoQuery) WriteMailLog(m_log, 0, u"New folder is part of selected query.");
  // A message moved in is queued like a new one; the where condition is applied only when it is
  // inserted.
  if (intoQuery && !fromQuery) {
    WriteMailLog(m_log, 0, u"Adding moved message to the query.");
    Queue(entry);
    MessageMoved(entry);
    return;
  }
  // Both the pending entry and the listed one are looked up under the old identifier, which is the
  // one they were bound with.
  if (fromQuery && !intoQuery) {
    DropPending(oldEntry);
    MessagePtr message = Listed(oldEntry);
    if (!message) return;
    WriteMailLog(m_log, 1, u"Found moved message. Removing message from the query");
    MessageMoved(oldEntry);
    PostRemoval(std::move(message));
    return;
  }
  // This case covers moves within the queried folders and moves between unqueried ones; an
  // identifier the store kept needs no change.
  if (SameEntry(entry, oldEntry)) return;
  MessagePtr message = Listed(oldEntry);
  if (!message) return;
  WriteMailLog(m_log, 1, u"Found moved message. Updating ID to new ID");
  // Rebinding clears the cached properties, so the posted replacement's row is fetched again under
  // the new identifier.
  message->Bind(entry, m_store);
  PostReplacement(std::move(message));
  WriteMailLog(m_log, 0, u"Made items replaced call.");
  MessageMoved(entry);
}

}  // namespace Velora::database
