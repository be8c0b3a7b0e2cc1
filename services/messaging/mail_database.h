// A message store of the messaging interface, chosen by its display name
// ("SMS" for text messages, an account's name for e-mail; compared without
// regard to case, the first of equal names winning), as scripts and the
// conversation threader query it: Select reads the Inbox (and Sent Items
// when the condition asks for it) into a live result; Insert sends a new
// message and Delete removes one. A name that matches no store gives a store
// that answers every operation empty. Platform failures it cannot go on
// without throw Velora::Exception. UI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include <boost/intrusive_ptr.hpp>

#include "foundation/log/log.h"
#include "platform/mapi/mapi.h"
#include "services/common/database/database.h"
#include "services/messaging/mail_advise_sink.h"
#include "services/messaging/mail_message.h"
#include "services/messaging/mail_query_result.h"

namespace Velora::database {

class MailDatabase final : public IDatabase<MailMessage> {
 public:
  MailDatabase(const Velora::string& name, Velora::Log::ScopedLogPtr log);
  ~MailDatabase();
  MailDatabase(const MailDatabase&) = delete;
  MailDatabase& operator=(const MailDatabase&) = delete;

  // `where` is a MailWhereCondition and `sortBy` a MailSortBy, or null.
  boost::intrusive_ptr<IQueryResult<MailMessage>> Select(IWhereCondition* where, ISortBy* sortBy) override;
  // Sends a new message to its receiver with its body as the text.
  DatabaseOperationResult::Value Insert(MailMessage* message) override;
  // From the Inbox, else from Sent Items; DoesNotExist when in neither.
  DatabaseOperationResult::Value Delete(MailMessage* message) override;
  DatabaseOperationResult::Value Update(MailMessage*) override { return DatabaseOperationResult::InvalidOperation; }

  // Only for the store "SMS" (any letter case); false when any step fails.
  bool SendSMSMessage(const Velora::string& sender, const Velora::string& recipient, const Velora::string& text);
  // The Inbox's unread messages.
  uint32_t GetUnreadMessageCount();
  bool CompareIDs(const MessageID& a, const MessageID& b);
  // Starts a synchronisation of the account, store or not.
  void Synchronize();
  bool GetUseSignatureReplyForwardProperty();
  // Removes the whole store, as when its account is deleted; afterwards this
  // is a store that found nothing. The thread's last error says why the
  // store could not be removed (ERROR_WRITE_PROTECT, ERROR_DISK_FULL ...;
  // ERROR_GEN_FAILURE where no cause is known, as for a store that was not
  // there), ERROR_SUCCESS once it is.
  void DeleteStore();

 private:
  void ReadMessagesFromFolder(IMAPIFolder& folder, const MailWhereCondition* where, const MailSortBy* sortBy,
                              bool inInbox, const Velora::string& ownNumber, MailQueryResult& result);
  // The Inbox, opened; throws with `function` and the two lines given.
  boost::intrusive_ptr<IMAPIFolder> OpenInbox(const char16_t* function, int32_t findLine, int32_t openLine,
                                              EntryId* id = nullptr);
  // The folder a store property names, opened; throws as above.
  boost::intrusive_ptr<IMAPIFolder> OpenFolderOf(ULONG property, const char16_t* function, int32_t readLine,
                                                 int32_t openLine, EntryId* id = nullptr);
  // The folder a store property names, or null; nothing is thrown.
  boost::intrusive_ptr<IMAPIFolder> TryOpenFolderOf(ULONG property);
  void Close();

  Velora::string m_name;
  MessageID m_storeId;
  std::shared_ptr<MapiSession> m_session;
  boost::intrusive_ptr<IMsgStore> m_store;
  boost::intrusive_ptr<MailAdviseSink> m_sink;
  ULONG m_adviseConnection = 0;
  bool m_mapiInitialized = false;
  Velora::Log::ScopedLogPtr m_log;
};

}  // namespace Velora::database
