/*
 * Lists the messages exchanged with one address, newest first, built from a live mail query and
 * kept in step with it. RunQuery selects the messages, wraps each one in a threaded entry placed
 * by its received time, and connects to the query's events. Additions, removals and resets from
 * the query then pass through Add, RemoveAt and a fresh RunQuery, each firing this list's own
 * event. Deletions the query reports are posted under the owner id, and StopFollowing cancels them
 * before the query is dropped.
 */
#include "services/messaging/message_threader.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "foundation/dispatch/dispatcher.h"
#include "platform/ce/time/clock.h"
#include "services/contacts/poom_database.h"
#include "services/messaging/mail_sort_by.h"
#include "services/messaging/mail_where_condition.h"

namespace Velora::database {

namespace {

// Gives a sortable number for a received time. A time whose year through minute are all zero, or
// one that will not convert, gives 0, which places the message after every dated one.
uint64_t OrderOf(const SYSTEMTIME& time) {
  if (time.wYear == 0 && time.wMonth == 0 && time.wDay == 0 && time.wHour == 0 && time.wMinute == 0) return 0;
  FILETIME fileTime = 0;
  return ::SystemTimeToFileTime(&time, &fileTime) ? fileTime : 0;
}

}  // namespace

MessageThreader::MessageThreader(const Velora::string& name, const Velora::string& address,
                                 Velora::Log::ScopedLogPtr log)
    : m_name(name),
      m_address(address),
      m_mailDatabase(std::make_unique<MailDatabase>(u"SMS", log)),
      m_log(std::move(log)) {
  if (Dispatcher* dispatcher = Dispatcher::TryInstance()) m_ownerId = dispatcher->NewOwnerId();
  RunQuery();
}

MessageThreader::~MessageThreader() {
  StopFollowing();
  // StopFollowing runs first, so no posted removal reaches entries that are being cleared.
  for (Entry& entry : m_messages) entry.message->Release();
  m_messages.clear();
}

uint32_t MessageThreader::GetCount() { return static_cast<uint32_t>(m_messages.size()); }

IThreadedMessage* MessageThreader::GetItem(uint32_t index) {
  return index < m_messages.size() ? m_messages[index].message.get() : nullptr;
}

boost::intrusive_ptr<IThreadedMessage> MessageThreader::GetShared(uint32_t index) {
  if (index >= m_messages.size()) return nullptr;
  return m_messages[index].message;
}

void MessageThreader::DeleteThread() {
  if (!m_mailDatabase || !m_query) return;
  // Deletes every message the query lists through the database; without a database or a query
  // nothing happens.
  for (uint32_t i = 0; i < m_query->GetCount(); ++i) m_mailDatabase->Delete(m_query->GetItem(i));
}

void MessageThreader::Delete(IThreadedMessage* message) {
  if (message != nullptr) message->Delete(*this);
}

// The three conditions are all joined by Or, so a message matches when any one holds. Join clones
// them, so the locals may go out of scope.
void MessageThreader::RunQuery() {
  MailWhereCondition root;
  root.m_includeSentItems = true;
  root.SetCondition(u"Receiver", Operator::Equals, m_address);
  MailWhereCondition fileAs;
  if (auto* contacts = Velora::services::contacts::PoomDatabase::Instance()) {
    if (auto contact = contacts->FindMatchingContact(m_address)) {
      // A contact filed under no name would add "Receiver equals empty",
      // which matches every received message whose receiver is empty.
      const auto name = contact->GetFileAs();
      if (name && name.value.length() > 0) {
        fileAs.SetCondition(u"Receiver", Operator::Equals, name.value);
        root.Join(BooleanOperator::Or, &fileAs);
      }
    }
  }
  MailWhereCondition sender;
  sender.SetCondition(u"SenderAddress", Operator::Equals, m_address);
  root.Join(BooleanOperator::Or, &sender);
  MailSortBy sortBy;
  sortBy.SORTBY(u"DeliveryTime", SortDirection::Descending);

  auto result = m_mailDatabase->Select(&root, &sortBy);
  m_query.reset(static_cast<MailQueryResult*>(result.get()));
  if (!m_query) return;
  // Messages already listed go through Add one at a time, each firing ItemsAdded at its own
  // position.
  for (uint32_t i = 0; i < m_query->GetCount(); ++i) Add(m_query->GetMessage(i));
  m_query->ItemsAdded.Connect(this, &MessageThreader::OnItemsAdded);
  m_query->ItemsRemoved.Connect(this, &MessageThreader::OnItemsRemoved);
  m_query->CollectionReset.Connect(this, &MessageThreader::OnCollectionReset);
  m_query->MessageDeleted.Connect(this, &MessageThreader::OnMessageDeleted);
}

void MessageThreader::StopFollowing() {
  if (Dispatcher* dispatcher = Dispatcher::TryInstance()) dispatcher->Cancel(m_ownerId);
  if (!m_query) return;
  m_query->ItemsAdded.Disconnect(this, &MessageThreader::OnItemsAdded);
  m_query->ItemsRemoved.Disconnect(this, &MessageThreader::OnItemsRemoved);
  m_query->CollectionReset.Disconnect(this, &MessageThreader::OnCollectionReset);
  m_query->MessageDeleted.Disconnect(this, &MessageThreader::OnMessageDeleted);
  m_query.reset();
}

void MessageThreader::Add(std::shared_ptr<MailMessage> message) {
  if (!message) return;
  boost::intrusive_ptr<ThreadedMailMessage> entry(new ThreadedMailMessage(std::move(message)));
  const uint64_t order = OrderOf(entry->GetReceivedTime());
  // Newest first; a message as old as listed ones goes after them.
  auto at = std::upper_bound(m_messages.begin(), m_messages.end(), order, [](uint64_t newOrder, const Entry& listed) {
    // With orders 30, 20 and 10 listed, a new 20 stops at 10 and goes in at position 2.
    return newOrder > listed.order;
  });
  const auto position = static_cast<uint32_t>(at - m_messages.begin());
  m_messages.insert(at, Entry{order, std::move(entry)});
  ItemsAdded.Fire(position, 1);
}

void MessageThreader::RemoveAt(size_t position) {
  // The entry is released before it leaves the list, as the destructor and a reset do for all
  // entries.
  m_messages[position].message->Release();
  m_messages.erase(m_messages.begin() + static_cast<std::ptrdiff_t>(position));
  ItemsRemoved.Fire(static_cast<uint32_t>(position), 1);
}

void MessageThreader::OnItemsAdded(uint32_t start, uint32_t count) {
  // Each new message is placed by its own time, not at the query's index.
  for (uint32_t i = start; i < start + count; ++i) Add(m_query->GetMessage(i));
}

void MessageThreader::OnItemsRemoved(uint32_t, uint32_t) {
  // The query has dropped the messages already: the entries over messages it
  // no longer lists go, before anything reads a message it let go of.
  std::unordered_set<const MailMessage*> listed;
  for (uint32_t i = 0; i < m_query->GetCount(); ++i) listed.insert(m_query->GetMessage(i).get());
  // Walking from the end lets RemoveAt erase entries without shifting the positions still to
  // visit.
  for (size_t position = m_messages.size(); position-- > 0;) {
    if (!listed.contains(m_messages[position].message->Message())) RemoveAt(position);
  }
}

void MessageThreader::OnCollectionReset() {
  // The query is firing this event and goes on after this returns.
  m_replaced = m_query;
  StopFollowing();
  // The old entries go before CollectionReset fires, and the new query refills the list through
  // Add afterwards.
  for (Entry& entry : m_messages) entry.message->Release();
  m_messages.clear();
  CollectionReset.Fire();
  RunQuery();
}

void MessageThreader::OnMessageDeleted(MessageID id) {
  // The store may tell of a deletion on any thread; the list changes on the
  // UI thread only, and never after the conversation or its query is gone.
  Dispatcher::Post(m_ownerId, [this, id = std::move(id)] { RemoveDeleted(id); });
}

void MessageThreader::RemoveDeleted(const MessageID& id) {
  // Identifiers are compared through the database, and only the first entry that matches is
  // removed.
  for (size_t position = 0; position < m_messages.size(); ++position) {
    const MessageID* entryId = m_messages[position].message->GetMessageID();
    if (m_mailDatabase->CompareIDs(*entryId, id)) {
      RemoveAt(position);
      return;
    }
  }
}

}  // namespace Velora::database
