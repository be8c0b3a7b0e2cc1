// One link of the MIME parser's chain: it takes the source a byte at a time,
// or a run of bytes at once, and hears when the input ends.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Velora::database {

// What OnChar answers.
constexpr int kMimeByteTaken = 0;
constexpr int kMimeHeaderComplete = 1;
constexpr int kMimeByteRefused = -1;

class MimeByteHandler {
 public:
  virtual ~MimeByteHandler() = default;
  virtual int OnChar(uint8_t byte) = 0;
  // The same as OnChar for each byte in turn, the answers left aside (a
  // refused byte is dropped either way). Links that can take a run whole
  // do, so that a body is not handed down the chain one byte at a time.
  virtual void OnBytes(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) OnChar(bytes[i]);
  }
  virtual void OnEnd() = 0;
};

}  // namespace Velora::database
