#include "services/messaging/mime_body_extractor.h"

#include "platform/ce/debug_output.h"
#include "platform/ce/text.h"
#include "platform/charset/code_pages.h"
#include "services/messaging/byte_text.h"
#include "services/messaging/code_page_conversion.h"
#include "services/messaging/html_to_text_converter.h"

namespace Velora::database {

MimeBodyExtractor::MimeBodyExtractor(Velora::string* receiverOut, Velora::string* bodyOut)
    : m_header(std::make_unique<MimeHeader>()), m_receiverOut(receiverOut), m_bodyOut(bodyOut) {}

int MimeBodyExtractor::Feed(const uint8_t* bytes, uint32_t count) {
  // A second source gets a header of its own; the first one's is gone.
  if (m_header == nullptr) m_header = std::make_unique<MimeHeader>();
  m_part = std::make_unique<MimePartParser>(this, m_header.get());
  m_part->OnBytes(bytes, count);
  m_part->OnEnd();
  m_part.reset();
  m_header.reset();
  return 1;
}

void MimeBodyExtractor::OnHeader(MimeHeader& header) {
  if (header.parent != nullptr || m_receiverOut == nullptr) return;
  const auto to = header.headers.find("to");
  if (to == header.headers.end()) return;
  const std::u16string receiver = ce::Utf8ToUtf16(to->second.value);
  *m_receiverOut = Velora::string(receiver.data(), static_cast<int32_t>(receiver.size()));
}

// The first text part in document order wins, plain or HTML.
void MimeBodyExtractor::OnPartHeader(MimeHeader& header) {
  if (!m_textFound && header.type == "text" && header.subtype == "plain") {
    Choose(Kind::Plain, header);
  } else if (!m_textFound && header.type == "text" && header.subtype == "html") {
    Choose(Kind::Html, header);
  } else {
    m_kind = Kind::None;
  }
}

void MimeBodyExtractor::Choose(Kind kind, MimeHeader& header) {
  m_kind = kind;
  m_textFound = true;
  m_codePage = 0;
  const auto type = header.headers.find("content-type");
  if (type == header.headers.end()) return;
  const auto charset = type->second.params.find("charset");
  if (charset == type->second.params.end()) return;
  ce::WriteDebugText(WidenBytes(charset->second) + u"\r\n");
  m_charset = charset->second;
  AsciiLowerInPlace(m_charset);
  m_codePage = CharsetToCodePage(m_charset);
}

void MimeBodyExtractor::OnPartData(MimeHeader&, const uint8_t* bytes, uint32_t count) {
  if (m_kind != Kind::None && m_bodyOut != nullptr) m_buffer.append(reinterpret_cast<const char*>(bytes), count);
}

// Plain parts go through the HTML converter too: it collapses their white
// space as it does a page's. An unknown or missing charset is read in the
// device's ANSI code page.
void MimeBodyExtractor::OnPartEnd(MimeHeader&) {
  if (m_kind == Kind::None) return;
  m_kind = Kind::None;
  if (m_bodyOut == nullptr) return;
  if (!IsValidCodePage(m_codePage)) m_codePage = CP_ACP;
  ConvertToFamilyCodePage(m_codePage, m_charset, m_buffer);
  const std::string utf8 = DecodeToUtf8(m_codePage, m_buffer);
  HtmlToTextConverter(m_bodyOut).Convert(utf8.data(), static_cast<uint32_t>(utf8.size()));
  m_buffer.clear();
}

}  // namespace Velora::database
