// One link of the MIME parser's chain: it takes the source a byte at a time
// and hears when the input ends.
#pragma once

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
  virtual void OnEnd() = 0;
};

}  // namespace Velora::database
