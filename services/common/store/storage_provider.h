// The keeper of one lifetime's named values. A name holds one kind of value;
// every name has a change event, owned by the provider.
#pragma once

#include <cstdint>

#include "foundation/events/event.h"
#include "foundation/io/registry_key.h"
#include "foundation/strings/bstring.h"

namespace Velora::Services {

class IStorageProvider {
 public:
  virtual bool SetStringValue(const Velora::string& name, const Velora::string& value) = 0;
  // Empty when absent.
  virtual Velora::string GetStringValue(const Velora::string& name) = 0;
  virtual bool SetIntValue(const Velora::string& name, int32_t value) = 0;
  // 0 when absent.
  virtual int32_t GetIntValue(const Velora::string& name) = 0;
  virtual bool SetBinaryValue(const Velora::string& name, const BinaryRegistryData& data) = 0;
  // Length 0 and no buffer when absent.
  virtual BinaryRegistryData GetBinaryValue(const Velora::string& name) = 0;
  // The same event for every call with one name; it lives as long as the provider.
  virtual zentrix::event<void()>* GetValueChangedEvent(const Velora::string& name) = 0;
  virtual ~IStorageProvider() = default;
};

}  // namespace Velora::Services
