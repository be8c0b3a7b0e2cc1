// Reading a message's stream property whole: its body or MIME source.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ce/types.h"
#include "platform/mapi/mapi_objects.h"

namespace Velora::database {

// What the reader needs of an opened stream property: the messaging
// interface's stream.
using PropertyStream = IStream;

// The stream's bytes in a fresh buffer one zero byte longer than the low 32
// bits of its size, all zeroed first, so that the text always ends in a zero.
// `length` is what the buffer holds: the bytes read, never the size of a
// stream that did not fit or ended early. Answers the read's result;
// E_INVALIDARG without a stream, E_OUTOFMEMORY without a buffer.
HRESULT ReadStreamProperty(PropertyStream* stream, std::string& bytes, uint32_t& length);

}  // namespace Velora::database
