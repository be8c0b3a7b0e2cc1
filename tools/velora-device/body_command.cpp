// `velora-device body`: what a stored message body of each kind reads as on
// this device (its interface language and ANSI code page), for a file's bytes.
#include <fstream>

#include "platform/ce/errors.h"
#include "platform/ce/text.h"
#include "services/messaging/message_body_text.h"
#include "services/messaging/stream_property.h"
#include "tools/velora-device/commands.h"

namespace velora::device {
namespace {

// A file as the message's stream property would be read.
class FileStream : public Velora::database::PropertyStream {
 public:
  // The stream opens with its position at the end, so Stat can read the size from tellg; Stat then
  // rewinds to 0, so a Read made before Stat would start at the end and get 0 bytes.
  explicit FileStream(const std::string& path) : m_file(path, std::ios::binary | std::ios::ate) {}
  bool IsOpen() const { return m_file.is_open(); }

  HRESULT Stat(uint64_t* size) override {
    const auto end = m_file.tellg();
    // tellg is negative when the file failed to open or the stream is in error, so no size is
    // reported.
    if (end < 0) return E_FAIL;
    *size = static_cast<uint64_t>(end);
    m_file.seekg(0);
    return S_OK;
  }
  HRESULT Read(void* buffer, uint32_t size, uint32_t* read) override {
    // At the end of the file a short read sets eof and fail but not bad, so only bad gives E_FAIL.
    // gcount gives the real count: asking 4096 bytes of a 100-byte file reports 100 and S_OK.
    m_file.read(static_cast<char*>(buffer), size);
    *read = static_cast<uint32_t>(m_file.gcount());
    return m_file.bad() ? E_FAIL : S_OK;
  }

 private:
  std::ifstream m_file;
};

int Usage(std::ostream& err, const char* problem) {
  err << "velora-device: body " << problem << "\n" << UsageText();
  return kExitUsage;
}

int RunBody(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Two or three words: the kind, the file and an optional flag, as in "mime m.eml --receiver".
  if (args.size() < 2 || args.size() > 3) return Usage(err, "takes a kind and a file");
  const std::string& kind = args[0];
  if (kind != "mime" && kind != "html" && kind != "plain") return Usage(err, "kind is mime, html or plain");
  const bool receiver = args.size() == 3;
  // The third word must be exactly "--receiver", and only with mime: "html f --receiver" is a
  // usage error, exit 2.
  if (receiver && (args[2] != "--receiver" || kind != "mime")) return Usage(err, "--receiver is for mime only");

  FileStream file(args[1]);
  std::string bytes;
  uint32_t length = 0;
  // IsOpen is tested first so that a missing file gives the same one-line failure, exit 1, as a
  // failed read.
  if (!file.IsOpen() || FAILED(Velora::database::ReadStreamProperty(&file, bytes, length))) {
    err << "velora-device: cannot read " << args[1] << "\n";
    return kExitFailed;
  }
  Velora::string text;
  if (kind == "mime") {
    Velora::string to;
    // The bytes go with the length the read reported; MimeBodyText also fills `to`, which is used
    // only with --receiver.
    text = Velora::database::MimeBodyText(bytes.c_str(), length, &to);
    // With --receiver the top-level "to" value is printed instead of the body text.
    if (receiver) text = to;
  } else if (kind == "html") {
    text = Velora::database::HtmlBodyText(bytes.c_str(), length);
  } else {
    text = Velora::database::PlainBodyText(bytes.c_str(), length);
  }
  // The UTF-16 text is printed as UTF-8, followed by a newline.
  out << ce::Utf16ToUtf8(text.view()) << "\n";
  return kExitOk;
}

}  // namespace

// In the usage a tab separates each form from its description, and a line starting with a tab
// continues the description above it.
const Command kBodyCommand{"body",
                           "body mime|html|plain FILE [--receiver]\tthe text a message body of that kind gives "
                           "for FILE's bytes\n"
                           "\twith --receiver (mime only), its top-level \"to\" value\n",
                           RunBody};

}  // namespace velora::device
