// The entry identifier by which the messaging interface knows a message, a
// folder or a store: a private copy of its bytes. Two identifiers are equal
// only when the store's session says so, so there is no comparison here.
#pragma once

#include <cstdint>
#include <span>

#include "foundation/lua/script_object.h"
#include "services/common/database/binary_serializable.h"

namespace Velora::database {

class MessageID final : public IBinarySerializable, public zentrix::IGetScriptObject {
 public:
  MessageID() = default;
  MessageID(const MessageID& other);
  MessageID& operator=(const MessageID& other);
  ~MessageID();

  // Replaces the bytes with a copy of `count` bytes; 0 leaves it empty. The
  // old bytes are gone even when the copy cannot be had, which throws
  // Velora::Exception (code 1).
  void Init(uint32_t count, const uint8_t* bytes);

  void Serialize(BinaryRegistryData& data) const override;
  // Always true.
  bool Deserialize(const BinaryRegistryData& data) override;

  const uint8_t* GetData() const { return m_data; }
  uint32_t GetSize() const { return m_size; }

  // Filled by the messaging script module; an identifier an event hands to a
  // script listener is the listener's copy.
  static swig_type_info* s_pvSwigType;
  zentrix::SwigScriptObject GetScriptObject() override { return zentrix::SwigScriptObject{s_pvSwigType, this, false}; }

 private:
  void Free();

  uint8_t* m_data = nullptr;
  uint32_t m_size = 0;
};

// An identifier holding a copy of `bytes`.
MessageID MessageIDOf(std::span<const uint8_t> bytes);

}  // namespace Velora::database
