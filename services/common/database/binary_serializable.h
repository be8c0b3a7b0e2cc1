// An object that can be kept as a binary registry value and read back.
#pragma once

#include "foundation/io/registry_key.h"

namespace Velora::database {

class IBinarySerializable {
 public:
  virtual void Serialize(BinaryRegistryData& data) const = 0;
  virtual bool Deserialize(const BinaryRegistryData& data) = 0;

 protected:
  ~IBinarySerializable() = default;
};

}  // namespace Velora::database
