#include "services/messaging/message_body_text.h"

#include <string>
#include <string_view>

#include "platform/ce/debug_output.h"
#include "platform/ce/system_language.h"
#include "platform/charset/code_pages.h"
#include "services/messaging/code_page_conversion.h"
#include "services/messaging/find_valid_code_page.h"
#include "services/messaging/html_charset.h"
#include "services/messaging/html_to_text_converter.h"
#include "services/messaging/mime_body_extractor.h"

namespace Velora::database {
namespace {

constexpr LANGID kJapanese = 1041;

}  // namespace

Velora::string MimeBodyText(const char* bytes, uint32_t length, Velora::string* receiver) {
  Velora::string body;
  MimeBodyExtractor(receiver, &body).Feed(reinterpret_cast<const uint8_t*>(bytes), length);
  return body;
}

// The check starts from UTF-8, so a body that is valid UTF-8 reads as on
// any other device, and one that is not reads in the first code page that
// takes it (the ANSI one first) instead of coming out empty or mangled.
Velora::string PlainBodyText(const char* bytes, uint32_t length) {
  std::string_view text(bytes, length);
  text = text.substr(0, text.find('\0'));
  UINT codePage = CP_UTF8;
  if (GetUserDefaultUILanguage() == kJapanese) {
    int wideLength = 0;
    FindValidCodePage(text.data(), static_cast<uint32_t>(text.size()), codePage, wideLength);
  }
  const std::u16string decoded = DecodeToUtf16(codePage, text);
  return Velora::string(decoded.data(), static_cast<int32_t>(decoded.size()));
}

Velora::string HtmlBodyText(const char* bytes, uint32_t length) {
  const std::string_view html(bytes, length);
  const std::string charset = FindHtmlCharset(html);
  UINT codePage = 0;
  if (charset == "utf-8" || charset == "gb18030") {
    codePage = CP_UTF8;
  } else if (!charset.empty()) {
    codePage = CharsetToCodePage(charset);
  }
  Velora::string body;
  HtmlToTextConverter converter(&body);
  if (!IsValidCodePage(codePage)) codePage = CP_UTF8;
  Velora::string trace;
  trace.format(u">>[MailMessage.cpp]Velora::string MailMessage::GetBody() - CodePage : %d\r\n", codePage);
  ce::WriteDebugText(trace.view());
  if (codePage == CP_ACP) {
    converter.Convert(bytes, length);
    return body;
  }
  std::string converted(html);
  ConvertToFamilyCodePage(codePage, charset, converted);
  const std::string utf8 = DecodeToUtf8(codePage, converted);
  converter.Convert(utf8.data(), static_cast<uint32_t>(utf8.size()));
  return body;
}

}  // namespace Velora::database
