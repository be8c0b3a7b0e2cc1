/*
 * Declares the mail classes on the messaging_svc module in three groups: messages with their
 * identifier, collection and database classes; the mail store with its condition and sort classes;
 * and accounts with their store. DeclareMailClasses runs the groups in that order. The MailMessage
 * database classes therefore come before MailDatabase, which names IDatabase<MailMessage> as its
 * base, and the MailAccount ones come before MailAccountDatabase.
 */
#include "services/messaging/swig/mail_classes.h"

#include "services/common/database/database_classes.h"
#include "services/messaging/mail_account_database.h"
#include "services/messaging/mail_database.h"
#include "services/messaging/mail_query_result.h"
#include "services/messaging/mail_sort_by.h"
#include "services/messaging/mail_where_condition.h"
#include "services/messaging/message_id.h"
#include "swig/lists/collection_binding.h"

namespace Velora::database::bindings {

namespace {

using velora::swig::Function;

// Gives scripts one concrete signature, a field, an operator and a string value, bound below as
// SetCondition1.
void SetStringCondition(MailWhereCondition& where, const Velora::string& field, Operator::Value op,
                        const Velora::string& value) {
  where.SetCondition(field, op, value);
}

void DeclareMessages(velora::swig::Module& m) {
  m.Type<Velora::Services::Time>("Velora::Services::Time");
  // Passes the address of MessageID's static s_pvSwigType as the class's slot; scripts can
  // construct it with no arguments.
  m.Class<MessageID>("MessageID", "Velora::database::MessageID")
      .Base<IBinarySerializable>("Velora::database::IBinarySerializable")
      .Slot(&MessageID::s_pvSwigType)
      .Constructor<>();
  // GetID is bound as Dependent. Unread is offered both as the GetUnread/SetUnread pair and as one
  // attribute over the same two methods. GetRawAddress is a static call that needs no message.
  m.Class<MailMessage>("MailMessage", "Velora::database::MailMessage")
      .Method<&MailMessage::GetMessageType>("GetMessageType")
      .Method<&MailMessage::GetSender>("GetSender")
      .Method<&MailMessage::GetSenderAddress>("GetSenderAddress")
      .Method<&MailMessage::GetReceiver>("GetReceiver")
      .Method<&MailMessage::GetSubject>("GetSubject")
      .Method<&MailMessage::GetBody>("GetBody")
      .Method<&MailMessage::IsBodyPlainText>("IsBodyPlainText")
      .Method<&MailMessage::IsBodyHTML>("IsBodyHTML")
      .Method<&MailMessage::GetTimeReceived>("GetTimeReceived")
      .Method<&MailMessage::GetSize>("GetSize")
      .Method<&MailMessage::GetFullSize>("GetFullSize")
      .Method<&MailMessage::ShowMessageInShell>("ShowMessageInShell")
      .Method<&MailMessage::GetID, velora::swig::Dependent>("GetID")
      .Method<&MailMessage::Forwardable>("Forwardable")
      .Method<&MailMessage::Forward>("Forward")
      .Method<&MailMessage::ReplyBySMS>("ReplyBySMS")
      .Method<&MailMessage::ReplyByMMS>("ReplyByMMS")
      .Method<&MailMessage::GetUnread>("GetUnread")
      .Method<&MailMessage::SetUnread>("SetUnread")
      .Attribute<&MailMessage::GetUnread, &MailMessage::SetUnread>("Unread")
      .Static<&MailMessage::GetRawAddress>("GetRawAddress");
  // A message read from a list pins the list's script object and holds a
  // share of the message: a delivery or deletion may take it out of a live
  // result while the script still uses it.
  Velora::bindings::DeclareCollection<MailMessage, velora::swig::SharedDependent>(
      m, "MailMessage", "Velora::database::MailMessage");
  // Declares the MailMessage database classes, whose interfaces MailQueryResult on the next line
  // and MailDatabase in DeclareMailStore name as bases.
  DeclareDatabaseClasses<MailMessage>(m, "MailMessage", "Velora::database::MailMessage");
  m.Class<MailQueryResult>("MailQueryResult", "Velora::database::MailQueryResult").Base<IQueryResult<MailMessage>>();
}

void DeclareMailStore(velora::swig::Module& m) {
  m.Class<MailDatabase>("MailDatabase", "Velora::database::MailDatabase")
      .Base<IDatabase<MailMessage>>()
      .Constructor<Velora::string, Velora::Log::ScopedLogPtr>()
      .Method<&MailDatabase::Synchronize>("Synchronize")
      .Method<&MailDatabase::DeleteStore>("DeleteStore")
      .Method<&MailDatabase::GetUnreadMessageCount>("GetUnreadMessageCount")
      .Method<&MailDatabase::CompareIDs>("CompareIDs")
      .Method<&MailDatabase::GetUseSignatureReplyForwardProperty>("GetUseSignatureReplyForwardProperty")
      .Method<&MailDatabase::SendSMSMessage>("SendSMSMessage");
  // The condition and sort classes take no constructor arguments, and each names its base by its
  // full C++ name.
  m.Class<MailWhereCondition>("MailWhereCondition", "Velora::database::MailWhereCondition")
      .Base<IWhereCondition>("Velora::database::IWhereCondition")
      .Constructor<>()
      .Method("SetCondition1", Function<&SetStringCondition>);
  m.Class<MailSortBy>("MailSortBy", "Velora::database::MailSortBy")
      .Base<ISortBy>("Velora::database::ISortBy")
      .Constructor<>();
}

void DeclareAccounts(velora::swig::Module& m) {
  m.Class<MailAccount>("MailAccount", "Velora::database::MailAccount")
      .Method<&MailAccount::GetAccountName>("GetAccountName")
      .Method<&MailAccount::GetUnreadMessages>("GetUnreadMessages");
  // Account entries use the default collection binding, unlike message entries, which are bound
  // SharedDependent.
  Velora::bindings::DeclareCollection<MailAccount>(m, "MailAccount", "Velora::database::MailAccount");
  DeclareDatabaseClasses<MailAccount>(m, "MailAccount", "Velora::database::MailAccount");
  // Constructed from a scoped log alone; IsWexMailAccountExist is the only method bound here
  // beyond its base.
  m.Class<MailAccountDatabase>("MailAccountDatabase", "Velora::database::MailAccountDatabase")
      .Base<IDatabase<MailAccount>>()
      .Constructor<Velora::Log::ScopedLogPtr>()
      .Method<&MailAccountDatabase::IsWexMailAccountExist>("IsWexMailAccountExist");
}

}  // namespace

void DeclareMailClasses(velora::swig::Module& m) {
  DeclareMessages(m);
  DeclareMailStore(m);
  DeclareAccounts(m);
}

}  // namespace Velora::database::bindings
