// Reading a message's stream property whole: its body or MIME source.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ce/types.h"

namespace Velora::database {

// What the reader needs of an opened stream property.
class PropertyStream {
 public:
  virtual HRESULT Stat(uint64_t* size) = 0;
  virtual HRESULT Read(void* buffer, uint32_t size, uint32_t* read) = 0;

 protected:
  ~PropertyStream() = default;
};

// The stream's bytes in a fresh buffer one zero byte longer than the low 32
// bits of its size, all zeroed first, so that the text always ends in a zero.
// `length` is what the buffer holds: the bytes read, never the size of a
// stream that did not fit or ended early. Answers the read's result;
// E_INVALIDARG without a stream, E_OUTOFMEMORY without a buffer.
HRESULT ReadStreamProperty(PropertyStream* stream, std::string& bytes, uint32_t& length);

}  // namespace Velora::database
