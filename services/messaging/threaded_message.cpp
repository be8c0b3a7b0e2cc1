/*
 * Implements the entry accessors. A ThreadedMailMessage answers from its MailMessage while it
 * holds one and from the fields copied at construction after Release, while a plain entry stands
 * for no stored message.
 */
#include "services/messaging/threaded_message.h"

#include <utility>

#include "services/messaging/mail_database.h"
#include "services/messaging/message_threader.h"

namespace Velora::database {

const MessageID* IThreadedMessage::GetMessageID() {
  // A single function-local empty ID is shared by every plain entry, so the returned address stays
  // valid for the program's lifetime.
  static const MessageID kNone;
  return &kNone;
}

Velora::string MessageTypeText(MessageType type) {
  switch (type) {
    case MessageType::Email: return u"Email";
    case MessageType::SMS: return u"SMS";
    case MessageType::MMS: return u"MMS";
    // Other, and any value outside the listed cases, falls through to "Other".
    case MessageType::Other: break;
  }
  return u"Other";
}

// The message must be non-null, because it is read at once.
ThreadedMailMessage::ThreadedMailMessage(std::shared_ptr<MailMessage> message) : m_message(std::move(message)) {
  // The snapshot's kind is fixed to "SMS" whatever the message's own type; only the live path maps
  // the type through MessageTypeText.
  m_type = u"SMS";
  m_receivedTime = m_message->GetTimeReceived();
  m_sender = m_message->GetSender();
  m_receiver = m_message->GetReceiver();
  m_body = m_message->GetSubject();
}

Velora::string ThreadedMailMessage::GetMessageType() {
  return m_message ? MessageTypeText(m_message->GetMessageType()) : m_type;
}

Velora::Services::Time ThreadedMailMessage::GetReceivedTime() {
  return m_message ? m_message->GetTimeReceived() : m_receivedTime;
}

Velora::string ThreadedMailMessage::GetSender() { return m_message ? m_message->GetSender() : m_sender; }

Velora::string ThreadedMailMessage::GetReceiver() { return m_message ? m_message->GetReceiver() : m_receiver; }

Velora::string ThreadedMailMessage::GetMessageBody() { return m_message ? m_message->GetSubject() : m_body; }

void ThreadedMailMessage::Delete(MessageThreader& conversation) {
  // After Release nothing is deleted. Otherwise the conversation's mail database removes the
  // stored message.
  if (m_message) conversation.GetMailDatabase()->Delete(m_message.get());
}

const MessageID* ThreadedMailMessage::GetMessageID() {
  // Points into the held message, so it is valid only while the message is held.
  return m_message ? &m_message->GetID() : IThreadedMessage::GetMessageID();
}

}  // namespace Velora::database
