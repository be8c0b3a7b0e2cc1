// A conversation: the live list of the SMS messages exchanged with one
// address (received from it, sent to it, or sent to the name under which
// the contacts file its owner), newest first. It runs a live query over the
// "SMS" store and follows it: every entry it adds or removes is one
// ItemsAdded or ItemsRemoved of (position, 1); a reset of the query is a
// CollectionReset followed by one ItemsAdded per message. A message that
// stays in the query but changes is not reported. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "foundation/lists/collection.h"
#include "foundation/log/log.h"
#include "services/messaging/mail_database.h"
#include "services/messaging/mail_query_result.h"
#include "services/messaging/threaded_message.h"

namespace Velora::database {

class MessageThreader final : public ICollection<IThreadedMessage> {
 public:
  MessageThreader(const Velora::string& name, const Velora::string& address, Velora::Log::ScopedLogPtr log);
  ~MessageThreader() override;
  MessageThreader(const MessageThreader&) = delete;
  MessageThreader& operator=(const MessageThreader&) = delete;

  uint32_t GetCount() override;
  // The entry at that position; null at or beyond GetCount.
  IThreadedMessage* GetItem(uint32_t index) override;
  // The same entry, kept alive for a holder that may outlive the
  // conversation's hold on it (a script object); null beyond the end.
  boost::intrusive_ptr<IThreadedMessage> GetShared(uint32_t index);

  // Asks the store to delete every message of the query; the entries leave
  // as the store's notifications come back.
  void DeleteThread();
  void Delete(IThreadedMessage* message);
  MailDatabase* GetMailDatabase() { return m_mailDatabase.get(); }
  // The live query the conversation follows now; null when the store had none.
  MailQueryResult* GetQuery() { return m_query.get(); }

 private:
  struct Entry {
    // Later times are larger; an all-zero time is 0.
    uint64_t order;
    boost::intrusive_ptr<ThreadedMailMessage> message;
  };

  void RunQuery();
  void StopFollowing();
  void Add(std::shared_ptr<MailMessage> message);
  void RemoveAt(size_t position);
  void OnItemsAdded(uint32_t start, uint32_t count);
  void OnItemsRemoved(uint32_t start, uint32_t count);
  void OnCollectionReset();
  void OnMessageDeleted(MessageID id);
  void RemoveDeleted(const MessageID& id);

  Velora::string m_name;
  Velora::string m_address;
  std::unique_ptr<MailDatabase> m_mailDatabase;
  boost::intrusive_ptr<MailQueryResult> m_query;
  // The query that reset the conversation, kept until the next reset: it
  // may still be firing when the conversation has moved on.
  boost::intrusive_ptr<MailQueryResult> m_replaced;
  std::vector<Entry> m_messages;
  Velora::Log::ScopedLogPtr m_log;
  int32_t m_ownerId = 0;
};

}  // namespace Velora::database
