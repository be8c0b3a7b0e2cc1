// One SMS, MMS or e-mail message of a message store: its identifier and
// store, with the header properties read from the store on first use and
// kept, and what scripts do with a message (read it, mark it, open, forward
// or answer it). UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include <boost/intrusive_ptr.hpp>

#include "foundation/strings/bstring.h"
#include "platform/mapi/mapi_objects.h"
#include "services/common/time/time.h"
#include "services/messaging/message_id.h"

namespace Velora::database {

enum class MessageType { Email = 0, SMS = 1, MMS = 2, Other = 3 };

// Lists hold messages by std::shared_ptr; a holder that may outlive its
// list's hold (a script object) takes a share of its own.
class MailMessage : public std::enable_shared_from_this<MailMessage> {
 public:
  MailMessage() = default;
  MailMessage(const MailMessage&) = delete;
  MailMessage& operator=(const MailMessage&) = delete;

  // A new identifier (the message moved) or a first one: what was read is
  // read again; an opened message is kept.
  void Bind(const MessageID& id, boost::intrusive_ptr<IMsgStore> store);
  // The same from the identifier's bytes as a table row holds them, copied
  // once.
  void Bind(std::span<const uint8_t> id, boost::intrusive_ptr<IMsgStore> store);
  // Reads the header properties once; `force` reads them again. False when
  // the store cannot give them all, which the next call tries again.
  bool FetchDataFromStore(bool force);

  MessageType GetMessageType();
  Velora::string GetSender();
  // Double quotes come with a backslash in front.
  Velora::string GetSenderAddress();
  // The display name of the last To recipient, or the MIME "to" header.
  Velora::string GetReceiver();
  Velora::string GetSubject();
  Velora::string GetBody();
  bool IsBodyPlainText();
  bool IsBodyHTML();
  Velora::Services::Time GetTimeReceived();
  uint32_t GetSize();
  // In kilobytes of 1000 bytes, rounded up.
  uint32_t GetFullSize();
  const MessageID& GetID() const { return m_id; }
  bool GetUnread();
  // Writes the read flag only when it changes; GetUnread shows it after the
  // next forced fetch.
  void SetUnread(bool unread);
  // The flags as last fetched.
  uint32_t GetCachedFlags() const { return m_flags; }

  // Fires the shell's OnNavigateTo with the reading screen of an e-mail or an
  // SMS (nothing for others), then shows the message in the messaging program.
  void ShowMessageInShell();
  // An MMS goes to the outside MMS client's transport library, loaded for
  // each call: forwardable while the device holds it with its forwarding export.
  bool Forwardable();
  void Forward();
  void ReplyBySMS();
  void ReplyByMMS();

  // The text between the last "<" and the last ">", or the text itself.
  static Velora::string GetRawAddress(const Velora::string& text);

 private:
  EntryId Id() const;
  // What a new identifier starts with: the store, nothing read yet.
  void Rebind(boost::intrusive_ptr<IMsgStore> store);
  void ParseMimeReceiver();
  void StartMessagingProgram(const std::u16string& field, const std::u16string& text);

  bool m_fetched = false;
  bool m_mimeParsed = false;
  MessageID m_id;
  uint32_t m_status = 0;
  uint32_t m_flags = 0;
  uint32_t m_contentLength = 0;
  uint32_t m_sizeKB = 0;
  Velora::string m_receiver;
  Velora::string m_sender;
  Velora::string m_senderAddress;
  std::u16string m_senderAddressAsStored;  // what the messaging program is given
  Velora::string m_subject;
  Velora::string m_messageClass;
  Velora::Services::Time m_timeReceived;
  boost::intrusive_ptr<IMessage> m_message;
  boost::intrusive_ptr<IMsgStore> m_store;
};

}  // namespace Velora::database
