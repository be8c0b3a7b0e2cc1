// What a mail store sends and removes: a new message, an SMS from given
// texts, and a message deleted from the Inbox or Sent Items.
#include "foundation/base/exception.h"
#include "platform/ce/errors.h"
#include "services/messaging/mail_database.h"

namespace Velora::database {
namespace {

// Function names carried in the exceptions Insert and Delete throw.
constexpr char16_t kInsert[] = u"Velora::database::MailDatabase::Insert";
constexpr char16_t kDelete[] = u"Velora::database::MailDatabase::Delete";

// A new message is marked both unsent and from the device itself.
constexpr LONG kUnsentFromMe = MSGFLAG_UNSENT | MSGFLAG_FROMME;
constexpr LONG MSGSTATUS_RECTYPE_SMS = 0x00040000;
constexpr LONG MSGSTATUS_RECTYPE_SMTP = 0x00020000;

std::u16string Text(const Velora::string& text) { return std::u16string(text.view()); }

// One To recipient row with the given address type and address.
SRow Recipient(const std::u16string& addressType, const std::u16string& address) {
  return {{PR_RECIPIENT_TYPE, LONG{MAPI_TO}}, {PR_ADDRTYPE, addressType}, {PR_EMAIL_ADDRESS, address}};
}

}  // namespace

DatabaseOperationResult::Value MailDatabase::Insert(MailMessage* message) {
  // A missing store or message gives Unknown, not InvalidOperation.
  if (!m_store || message == nullptr) return DatabaseOperationResult::Unknown;
  // The message is created in Drafts; failing to open the folder, create, address or fill the
  // message throws, but a failed submit only returns Unknown.
  const auto folder = OpenFolderOf(PR_CE_IPM_DRAFTS_ENTRYID, kInsert, 507, 510);
  boost::intrusive_ptr<IMessage> created;
  if (const HRESULT hr = folder->CreateMessage(&created); FAILED(hr)) throw Velora::Exception(hr, kInsert, 513);
  // Only the store named exactly "SMS" sends text messages.
  const bool sms = m_name == u"SMS";
  const SRowSet recipients = {Recipient(sms ? u"SMS" : u"Mail", Text(message->GetReceiver()))};
  if (const HRESULT hr = created->ModifyRecipients(recipients); FAILED(hr)) {
    throw Velora::Exception(hr, kInsert, 542);
  }
  // The body goes into PR_SUBJECT, and the status picks SMS or SMTP by the same sms choice as the
  // recipient's address type.
  const SPropValue values[] = {{PR_SUBJECT, Text(message->GetBody())},
                               {PR_MESSAGE_FLAGS, kUnsentFromMe},
                               {PR_MSG_STATUS, sms ? MSGSTATUS_RECTYPE_SMS : MSGSTATUS_RECTYPE_SMTP}};
  if (const HRESULT hr = created->SetProps(values); FAILED(hr)) throw Velora::Exception(hr, kInsert, 566);
  return SUCCEEDED(created->SubmitMessage()) ? DatabaseOperationResult::Success : DatabaseOperationResult::Unknown;
}

bool MailDatabase::SendSMSMessage(const Velora::string& sender, const Velora::string& recipient,
                                  const Velora::string& text) {
  // Unlike Insert, the name is compared caselessly here, and no step throws: each failure gives
  // false.
  if (!m_store || !m_name.caselessEqual(u"SMS")) return false;
  // Created in the Outbox rather than Drafts.
  const auto folder = TryOpenFolderOf(PR_CE_IPM_OUTBOX_ENTRYID);
  boost::intrusive_ptr<IMessage> created;
  if (!folder || FAILED(folder->CreateMessage(&created))) return false;
  const bool addressed = SUCCEEDED(created->ModifyRecipients({Recipient(u"SMS", Text(recipient))}));
  const SPropValue values[] = {{PR_MSG_STATUS, MSGSTATUS_RECTYPE_SMS},
                               {PR_SUBJECT, Text(text)},
                               {PR_SENDER_EMAIL_ADDRESS, Text(sender)},
                               {PR_MESSAGE_CLASS, std::u16string(u"IPM.SMStext")}};
  // The properties are set even when addressing failed, but && then skips the submit and gives
  // false.
  const bool written = SUCCEEDED(created->SetProps(values));
  return addressed && written && SUCCEEDED(created->SubmitMessage());
}

DatabaseOperationResult::Value MailDatabase::Delete(MailMessage* message) {
  if (!m_store || message == nullptr) return DatabaseOperationResult::Unknown;
  const MessageID& id = message->GetID();
  // The message's id is copied into a one-entry list that serves both folders.
  const EntryId ids[] = {EntryId(id.GetData(), id.GetData() + id.GetSize())};
  HRESULT hr = OpenInbox(kDelete, 615, 618)->DeleteMessages(ids);
  // MAPI_W_PARTIAL_COMPLETION is taken to mean the id was not in the folder.
  if (hr == MAPI_W_PARTIAL_COMPLETION) {
    // Not in the Inbox: a message the phone sent lives in Sent Items.
    hr = OpenFolderOf(PR_IPM_SENTMAIL_ENTRYID, kDelete, 638, 641)->DeleteMessages(ids);
    if (hr == MAPI_W_PARTIAL_COMPLETION) return DatabaseOperationResult::DoesNotExist;
  }
  // Any other failure, from either folder, is Unknown; a folder that cannot be opened throws
  // instead.
  return SUCCEEDED(hr) ? DatabaseOperationResult::Success : DatabaseOperationResult::Unknown;
}

}  // namespace Velora::database
