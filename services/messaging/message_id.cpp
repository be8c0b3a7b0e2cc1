/*
 * Keeps the identifier's bytes in memory from fast_malloc. It copies them on construction,
 * assignment and deserialization, and releases them in Free before every refill and on
 * destruction.
 */
#include "services/messaging/message_id.h"

#include <algorithm>

#include "foundation/base/exception.h"
#include "platform/lua/fast_alloc.h"

namespace Velora::database {
namespace {

// The line the phone's build reports for this failure; crash reports of both
// are read the same way.
constexpr int32_t kInitFailureLine = 49;

}  // namespace

swig_type_info* MessageID::s_pvSwigType = nullptr;

MessageID::MessageID(const MessageID& other) : IBinarySerializable(), IGetScriptObject() {
  Init(other.m_size, other.m_data);
}

MessageID& MessageID::operator=(const MessageID& other) {
  // Without this check, Init would free the bytes before copying them from itself.
  if (this != &other) Init(other.m_size, other.m_data);
  return *this;
}

MessageID::~MessageID() { Free(); }

void MessageID::Init(uint32_t count, const uint8_t* bytes) {
  Free();
  // An empty identifier has a null pointer and a size of 0, as after Free.
  if (count == 0 || bytes == nullptr) return;
  m_data = static_cast<uint8_t*>(fast_malloc(count));
  if (m_data == nullptr) throw Velora::Exception(HRESULT{1}, u"Velora::database::MessageID::Init", kInitFailureLine);
  std::copy_n(bytes, count, m_data);
  m_size = count;
}

void MessageID::Serialize(BinaryRegistryData& data) const {
  data = BinaryRegistryData(m_data, static_cast<int32_t>(m_size));
}

bool MessageID::Deserialize(const BinaryRegistryData& data) {
  // A negative length is read as 0, which leaves the identifier empty.
  Init(static_cast<uint32_t>(std::max(data.length, 0)), data.data);
  return true;
}

void MessageID::Free() {
  fast_free(m_data);
  m_data = nullptr;
  m_size = 0;
}

// Init copies the bytes, so the span need not outlive the identifier.
MessageID MessageIDOf(std::span<const uint8_t> bytes) {
  MessageID id;
  id.Init(static_cast<uint32_t>(bytes.size()), bytes.data());
  return id;
}

}  // namespace Velora::database
