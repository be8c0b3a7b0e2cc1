// A file's bytes as a message's MIME source, read for its body and receiver
// as the messaging service reads it: every part split, decoded and converted.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_device.h"
#include "services/messaging/mime_body_extractor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const velora::fuzz::FuzzDevice device({});
  Velora::string receiver, body;
  Velora::database::MimeBodyExtractor(&receiver, &body).Feed(data, static_cast<uint32_t>(size));
  return 0;
}
