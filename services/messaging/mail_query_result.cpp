/*
 * Holds one query's listed messages and keeps them in step with the store. Notifications from the
 * sink call into the notification handlers, which queue new messages on a delayed timer and post
 * list changes to the dispatcher under this result's owner id. Each posted insertion filters by
 * the where condition and places the message by the sort order, and each posted removal or
 * replacement looks up the row's index when it runs. Every change to the list then reports its
 * index through ItemsAdded, ItemsRemoved or ItemsReplaced.
 */
#include "services/messaging/mail_query_result.h"

#include <algorithm>

#include "foundation/dispatch/dispatcher.h"
#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/velora_assert.h"

namespace Velora::database {
namespace {

// Half a second in 16.16: long enough for the store to finish writing a
// message it has just told of.
constexpr int32_t kFetchDelay = 0x8000;
// A pending message that cannot be fetched is placed anyway after this many
// failed attempts.
constexpr uint32_t kFetchAttempts = 5;

}  // namespace

// Without a dispatcher the owner id is never set, and the destructor has nothing to cancel.
MailQueryResult::MailQueryResult(Velora::Log::ScopedLogPtr log) : m_fetchTimer(kFetchDelay), m_log(std::move(log)) {
  if (Dispatcher* dispatcher = Dispatcher::TryInstance()) m_ownerId = dispatcher->NewOwnerId();
  m_fetchTimer.Connect(this, &MailQueryResult::OnFetchTimer);
  // Runs only while messages wait.
  m_fetchTimer.Stop();
}

// Posted tasks still waiting under this owner id are cancelled first, so none of them runs after
// this object is gone.
MailQueryResult::~MailQueryResult() {
  if (Dispatcher* dispatcher = Dispatcher::TryInstance()) dispatcher->Cancel(m_ownerId);
  if (m_sink) {
    m_sink->ObjectCreated.Disconnect(this, &MailQueryResult::OnObjectCreated);
    m_sink->ObjectDeleted.Disconnect(this, &MailQueryResult::OnObjectDeleted);
    m_sink->ObjectModified.Disconnect(this, &MailQueryResult::OnObjectModified);
    m_sink->ObjectMoved.Disconnect(this, &MailQueryResult::OnObjectMoved);
  }
  m_fetchTimer.Disconnect(this, &MailQueryResult::OnFetchTimer);
}

void MailQueryResult::Attach(boost::intrusive_ptr<IMsgStore> store, boost::intrusive_ptr<MailAdviseSink> sink,
                             std::shared_ptr<MapiSession> session) {
  VELORA_ASSERT(OnUiThread());
  m_store = std::move(store);
  m_session = std::move(session);
  // The store and session are always replaced, but the sink is connected only once; a later or
  // null sink is ignored.
  if (m_sink || !sink) return;
  m_sink = std::move(sink);
  m_sink->ObjectCreated.Connect(this, &MailQueryResult::OnObjectCreated);
  m_sink->ObjectDeleted.Connect(this, &MailQueryResult::OnObjectDeleted);
  m_sink->ObjectModified.Connect(this, &MailQueryResult::OnObjectModified);
  m_sink->ObjectMoved.Connect(this, &MailQueryResult::OnObjectMoved);
}

void MailQueryResult::AddFolder(const MessageID& folder) { m_folders.push_back(folder); }

// Adds the message at the end, with no where check, no sort and no ItemsAdded event.
void MailQueryResult::Append(MessagePtr message) { m_messages.push_back(std::move(message)); }

void MailQueryResult::SetQuery(std::shared_ptr<MailWhereCondition> where, std::shared_ptr<MailSortBy> sortBy) {
  m_where = std::move(where);
  m_sortBy = std::move(sortBy);
}

uint32_t MailQueryResult::GetCount() { return static_cast<uint32_t>(m_messages.size()); }

MailMessage* MailQueryResult::GetItem(uint32_t index) { return GetMessage(index).get(); }

// An index past the end gives null; a listed message is fetched on first access.
MailQueryResult::MessagePtr MailQueryResult::GetMessage(uint32_t index) {
  if (index >= m_messages.size()) return nullptr;
  const MessagePtr& message = m_messages[index];
  message->FetchDataFromStore(false);
  return message;
}

void MailQueryResult::PostInsert(MessagePtr message) { PostInsert(std::move(message), false); }

void MailQueryResult::PostInsert(MessagePtr message, bool told) {
  // The task holds its own reference to this result and to the message, so both stay alive until
  // it runs; the fetch inside is skipped when the timer's fetch has already succeeded.
  Dispatcher::Post(m_ownerId, [self = boost::intrusive_ptr<MailQueryResult>(this), message = std::move(message), told] {
    message->FetchDataFromStore(false);
    self->InsertMessage(message, told);
  });
}

void MailQueryResult::InsertMessage(const MessagePtr& message, bool told) {
  VELORA_ASSERT(OnUiThread());
  // A message that fails the where condition, or for which it gives anything other than Match, is
  // never listed.
  if (m_where && m_where->IsMatch(*message) != MatchResult::Match) return;
  // A message the store told of twice before it was placed is listed once.
  if (told && Listed(message->GetID())) return;
  size_t index = m_messages.size();
  // The message goes before the first listed message it precedes, or at the end; with a list
  // sorted by time, a message that precedes the third one goes in at index 2.
  if (m_sortBy && !m_messages.empty()) {
    const auto first = std::find_if(m_messages.begin(), m_messages.end(), [&](const MessagePtr& listed) {
      return m_sortBy->Precedes(*message, *listed);
    });
    index = static_cast<size_t>(first - m_messages.begin());
  }
  m_messages.insert(m_messages.begin() + static_cast<std::ptrdiff_t>(index), message);
  ItemsAdded(static_cast<uint32_t>(index), 1);
}

void MailQueryResult::OnFetchTimer(zentrix::timer*, LuaFunction) {
  while (!m_pending.empty()) {
    MessagePtr front = m_pending.front();
    // A failed fetch is retried at once in the same pass, up to five attempts in all, before the
    // message is placed anyway.
    if (!front->FetchDataFromStore(false) && ++m_fetchRetries < kFetchAttempts) continue;
    PostInsert(std::move(front), true);
    m_pending.pop_front();
    m_fetchRetries = 0;
  }
  m_fetchTimer.Stop();
}

std::optional<uint32_t> MailQueryResult::IndexOf(const MailMessage* message) const {
  const auto found = std::find_if(
      m_messages.begin(), m_messages.end(), [&](const MessagePtr& listed) { return listed.get() == message; });
  if (found == m_messages.end()) return std::nullopt;
  return static_cast<uint32_t>(found - m_messages.begin());
}

void MailQueryResult::PostRemoval(MessagePtr message) {
  Dispatcher::Post(m_ownerId, [self = boost::intrusive_ptr<MailQueryResult>(this), message = std::move(message)] {
    // The index is found when the task runs, since earlier posted tasks may have moved the row; a
    // message no longer listed is skipped.
    const auto index = self->IndexOf(message.get());
    if (!index) return;
    self->m_messages.erase(self->m_messages.begin() + *index);
    self->ItemsRemoved(*index, 1);
  });
}

void MailQueryResult::PostReplacement(MessagePtr message) {
  // Only the row's index is reported; the message's data was already refreshed or rebound before
  // the task was posted.
  Dispatcher::Post(m_ownerId, [self = boost::intrusive_ptr<MailQueryResult>(this), message = std::move(message)] {
    if (const auto index = self->IndexOf(message.get())) self->ItemsReplaced(*index, 1);
  });
}

}  // namespace Velora::database
