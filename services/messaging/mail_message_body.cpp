/*
 * Reads a message's body text from the first source its status names: the MIME source, then the
 * plain body, then the HTML body.
 */
#include <string>

#include "platform/ce/errors.h"
#include "services/messaging/mail_message.h"
#include "services/messaging/message_body_text.h"
#include "services/messaging/stream_property.h"

namespace Velora::database {

// The first road whose status bit is set: the MIME source, the plain text,
// the HTML text.
Velora::string MailMessage::GetBody() {
  FetchDataFromStore(false);
  if (!m_message) return {};
  // Opens a stream property and reads it whole; either step failing gives false and an empty body.
  const auto read = [this](ULONG tag, std::string& bytes, uint32_t& length) {
    boost::intrusive_ptr<IStream> stream;
    return SUCCEEDED(m_message->OpenProperty(tag, &stream)) &&
           SUCCEEDED(ReadStreamProperty(stream.get(), bytes, length));
  };
  std::string bytes;
  uint32_t length = 0;
  if ((m_status & MSGSTATUS_HAS_PR_CE_MIME_TEXT) != 0) {
    if (!read(PR_CE_MIME_TEXT, bytes, length)) return {};
    // The MIME read also fills m_receiver unless GetReceiver or an earlier body read has already
    // parsed it, and m_mimeParsed stops GetReceiver from reading the source again.
    Velora::string body = MimeBodyText(bytes.data(), length, m_mimeParsed ? nullptr : &m_receiver);
    m_mimeParsed = true;
    return body;
  }
  if ((m_status & MSGSTATUS_HAS_PR_BODY) != 0) {
    return read(PR_BODY, bytes, length) ? PlainBodyText(bytes.data(), length) : Velora::string();
  }
  if ((m_status & MSGSTATUS_HAS_PR_BODY_HTML) != 0) {
    return read(PR_BODY_HTML, bytes, length) ? HtmlBodyText(bytes.data(), length) : Velora::string();
  }
  return {};
}

}  // namespace Velora::database
