/*
 * Builds an arriving e-mail from the command's words and hands it to DeliverToInbox. The words
 * after the store name are read as option/value pairs into a map. Exactly one body option picks a
 * text, HTML or MIME stream. The sender, the subject and the optional recipient become MAPI
 * properties.
 */
#include "tools/velora-device/mail_deliver.h"

#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "platform/ce/text.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/message_delivery.h"

namespace velora::device {
namespace {

int Usage(std::ostream& err) { return UsageError(err, "mail deliver"); }

std::optional<std::vector<uint8_t>> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  const std::string bytes = buffer.str();
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace

int DeliverMail(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  // STORE followed by pairs always makes an odd count: "STORE --from a --text hi" is 5 words, and
  // an even count leaves an option without its value.
  if (words.empty() || words.size() % 2 == 0) return Usage(err);
  std::map<std::string, std::u16string> options;
  std::string bodyOption, bodyValue;
  for (size_t i = 1; i + 1 < words.size(); i += 2) {
    const std::string& option = words[i];
    const auto value = ce::TryUtf8ToUtf16(words[i + 1]);
    // A repeated option, or a value that is not valid UTF-8, is a usage error.
    if (!value || options.count(option) != 0) return Usage(err);
    if (option == "--text" || option == "--html" || option == "--mime") {
      // --text, --html and --mime exclude one another.
      if (!bodyOption.empty()) return Usage(err);
      bodyOption = option;
      bodyValue = words[i + 1];
    } else if (option != "--from" && option != "--name" && option != "--to" && option != "--subject") {
      return Usage(err);
    }
    options[option] = *value;
  }
  const auto store = ce::TryUtf8ToUtf16(words[0]);
  if (!store || options.count("--from") == 0 || bodyOption.empty()) return Usage(err);
  const std::u16string& from = options["--from"];
  mapi::ArrivingMessage message;
  message.props = {{PR_MESSAGE_CLASS, std::u16string(u"IPM.Note")},
                   {PR_SENDER_NAME, options.count("--name") != 0 ? options["--name"] : from},
                   {PR_SENDER_EMAIL_ADDRESS, from},
                   {PR_SUBJECT, options["--subject"]}};
  if (options.count("--to") != 0) {
    message.recipients = {{{PR_RECIPIENT_TYPE, LONG{MAPI_TO}},
                           {PR_DISPLAY_NAME, options["--to"]},
                           {PR_EMAIL_ADDRESS, options["--to"]},
                           {PR_ADDRTYPE, std::u16string(u"SMTP")}}};
  }
  if (bodyOption == "--text") {
    // --text is stored as its UTF-8 bytes as given, while the files named by --html and --mime are
    // taken byte for byte.
    message.streams[PR_BODY] = std::vector<uint8_t>(bodyValue.begin(), bodyValue.end());
  } else {
    auto bytes = FileBytes(bodyValue);
    if (!bytes) {
      return Fail(err, "cannot read " + bodyValue);
    }
    message.streams[bodyOption == "--html" ? PR_BODY_HTML : PR_CE_MIME_TEXT] = std::move(*bytes);
  }
  return DeliverToInbox(*store, std::move(message), out, err);
}

}  // namespace velora::device
