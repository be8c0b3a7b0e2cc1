// One entry of a conversation as scripts and the sequential list generator
// see it. IThreadedMessage is a plain value (kind, time, sender, receiver,
// text) whose copies are always plain values; ThreadedMailMessage reads a
// message of the conversation's live query at the time of each call while it
// belongs to the conversation, and answers from the values it took at
// construction once the conversation let it go. Entries are counted: the
// conversation holds each, and so does every script object of one, so an
// entry outlives its place in the list but never reads a dropped message.
// UI thread only.
#pragma once

#include <memory>

#include "foundation/base/ref_counted.h"
#include "foundation/strings/bstring.h"
#include "services/common/time/time.h"
#include "services/messaging/mail_message.h"
#include "services/messaging/message_id.h"

namespace Velora::database {

class MessageThreader;

class IThreadedMessage : public RefCounted {
 public:
  IThreadedMessage() = default;
  IThreadedMessage(const IThreadedMessage&) = default;
  IThreadedMessage& operator=(const IThreadedMessage&) = default;
  ~IThreadedMessage() override = default;

  virtual Velora::string GetMessageType() { return m_type; }
  virtual Velora::Services::Time GetReceivedTime() { return m_receivedTime; }
  virtual Velora::string GetSender() { return m_sender; }
  virtual Velora::string GetReceiver() { return m_receiver; }
  virtual Velora::string GetMessageBody() { return m_body; }
  // A plain value stands for no stored message: nothing to delete.
  virtual void Delete(MessageThreader&) {}
  // Empty, which matches no message.
  virtual const MessageID* GetMessageID();

  Velora::string m_type;
  Velora::Services::Time m_receivedTime;
  Velora::string m_sender;
  Velora::string m_receiver;
  Velora::string m_body;
};

class ThreadedMailMessage final : public IThreadedMessage {
 public:
  explicit ThreadedMailMessage(std::shared_ptr<MailMessage> message);

  Velora::string GetMessageType() override;
  Velora::Services::Time GetReceivedTime() override;
  Velora::string GetSender() override;
  Velora::string GetReceiver() override;
  Velora::string GetMessageBody() override;
  void Delete(MessageThreader& conversation) override;
  const MessageID* GetMessageID() override;

  // The entry left its conversation: the message may be gone from the store
  // and from the query, so from now on only the snapshot answers.
  void Release() { m_message.reset(); }
  const MailMessage* Message() const { return m_message.get(); }

 private:
  std::shared_ptr<MailMessage> m_message;
};

// "Email", "SMS", "MMS" or "Other".
Velora::string MessageTypeText(MessageType type);

}  // namespace Velora::database
