// A file's bytes as an HTML body: converted to text as UTF-8, and read
// through its declared charset, on a Japanese interface so that decimal
// references are read too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_device.h"
#include "services/messaging/html_to_text_converter.h"
#include "services/messaging/message_body_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const velora::fuzz::FuzzDevice device({{kUiLanguageValue, 1041}});
  // A stream property's bytes always end in a zero byte.
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Velora::string text;
  Velora::database::HtmlToTextConverter(&text).Convert(bytes.data(), static_cast<uint32_t>(size));
  Velora::database::HtmlBodyText(bytes.c_str(), static_cast<uint32_t>(size));
  return 0;
}
