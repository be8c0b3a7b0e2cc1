// The live answer of a mail store's Select: the messages of the folders it
// read, in order, kept current from the store's advise sink while the result
// lives. Messages are held unfetched and read from the store on first use. A
// message created in or moved into a query folder waits half a second for
// the store to finish writing it, is then fetched, tested against the
// query's condition and placed by its ordering; deletions, changes and moves
// out are found by identity. Everything here runs on the UI thread: the sink
// hands its notifications over through the dispatcher (mail_advise_sink.h),
// and every change of the list is one collection event.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "foundation/dispatch/timer.h"
#include "foundation/log/log.h"
#include "platform/mapi/mapi.h"
#include "services/common/database/query_result.h"
#include "services/messaging/mail_advise_sink.h"
#include "services/messaging/mail_message.h"
#include "services/messaging/mail_sort_by.h"
#include "services/messaging/mail_where_condition.h"

namespace Velora::database {

class MailQueryResult final : public IQueryResult<MailMessage> {
 public:
  using MessagePtr = std::shared_ptr<MailMessage>;

  explicit MailQueryResult(Velora::Log::ScopedLogPtr log);
  ~MailQueryResult() override;
  MailQueryResult(const MailQueryResult&) = delete;
  MailQueryResult& operator=(const MailQueryResult&) = delete;

  // Follows the sink's events from now on (a null sink: none); the session
  // tells identifiers apart, the store is what new messages are bound to.
  void Attach(boost::intrusive_ptr<IMsgStore> store, boost::intrusive_ptr<MailAdviseSink> sink,
              std::shared_ptr<MapiSession> session);
  // A folder the query reads, in reading order.
  void AddFolder(const MessageID& folder);
  // While the store reads the folders: a message that matched, at the end.
  void Append(MessagePtr message);
  // The condition and ordering that messages joining later are held to.
  void SetQuery(std::shared_ptr<MailWhereCondition> where, std::shared_ptr<MailSortBy> sortBy);

  uint32_t GetCount() override;
  // The message fetched (once); null at or beyond GetCount.
  MailMessage* GetItem(uint32_t index) override;
  // The same message with a counted reference, for holders that may keep it
  // after the list let it go; null at or beyond GetCount.
  MessagePtr GetMessage(uint32_t index);

  // Fetches, tests and places the message in a step of its own.
  void PostInsert(MessagePtr message);

  // The message's entry identifier each time.
  zentrix::event<void(MessageID)> MessageCreated;
  zentrix::event<void(MessageID)> MessageDeleted;
  zentrix::event<void(MessageID)> MessageChanged;
  zentrix::event<void(MessageID)> MessageMoved;

 private:
  // `told`: the message joins from a notification, and may be listed already.
  void PostInsert(MessagePtr message, bool told);
  void InsertMessage(const MessagePtr& message, bool told);
  void OnObjectCreated(MessageID entry, MessageID parent);
  void OnObjectDeleted(MessageID entry);
  void OnObjectModified(MessageID entry, PropertyTags changed);
  void OnObjectMoved(MessageID entry, MessageID parent, MessageID oldEntry, MessageID oldParent);
  void OnFetchTimer(zentrix::timer*, LuaFunction);

  bool SameEntry(const MessageID& a, const MessageID& b) const;
  bool IsQueryFolder(const MessageID& folder) const;
  // The first listed message with that identifier; null when none.
  MessagePtr Listed(const MessageID& entry) const;
  // A new message bound to `entry`, waiting for the timer.
  void Queue(const MessageID& entry);
  void DropPending(const MessageID& entry);
  // Removes the message from the list when the step runs, wherever it is then.
  void PostRemoval(MessagePtr message);
  void PostReplacement(MessagePtr message);
  // The message's index now; nullopt once it left the list.
  std::optional<uint32_t> IndexOf(const MailMessage* message) const;

  std::vector<MessagePtr> m_messages;
  std::list<MessagePtr> m_pending;
  uint32_t m_fetchRetries = 0;
  zentrix::timer m_fetchTimer;
  std::shared_ptr<MailWhereCondition> m_where;
  std::shared_ptr<MailSortBy> m_sortBy;
  std::shared_ptr<MapiSession> m_session;
  boost::intrusive_ptr<IMsgStore> m_store;
  boost::intrusive_ptr<MailAdviseSink> m_sink;
  std::vector<MessageID> m_folders;
  int32_t m_ownerId = 0;
  Velora::Log::ScopedLogPtr m_log;
};

}  // namespace Velora::database
