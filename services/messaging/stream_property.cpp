/*
 * Fills a fresh buffer with a single Read call. The size is cut to 32 bits and widened to size_t
 * before one is added for the final zero. The buffer is handed over even when the read fails.
 */
#include "services/messaging/stream_property.h"

#include <new>

#include "platform/ce/errors.h"

namespace Velora::database {

HRESULT ReadStreamProperty(PropertyStream* stream, std::string& bytes, uint32_t& length) {
  if (stream == nullptr) return E_INVALIDARG;
  uint64_t size = 0;
  const HRESULT stat = stream->Stat(&size);
  if (FAILED(stat)) return stat;
  const auto wanted = static_cast<uint32_t>(size);
  std::string buffer;
  try {
    buffer.assign(static_cast<size_t>(wanted) + 1, '\0');
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  uint32_t read = 0;
  const HRESULT result = stream->Read(buffer.data(), wanted, &read);
  bytes = std::move(buffer);
  length = read < wanted ? read : wanted;
  return result;
}

}  // namespace Velora::database
