// Where an encoder writes when the picture does not go to a file of its own:
// a property of a database record, a buffer. Written data counts once
// committed.
#pragma once

#include <cstdint>
#include <span>

#include "platform/ce/types.h"

namespace imaging {

class OutputStream {
 public:
  virtual ~OutputStream() = default;
  virtual HRESULT Write(std::span<const uint8_t> bytes) = 0;
  virtual HRESULT Commit(uint32_t flags) = 0;
};

}  // namespace imaging
