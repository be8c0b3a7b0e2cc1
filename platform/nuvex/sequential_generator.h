// The engine's side of a sequential generator: a list that fills itself one
// row at a time from a starting element outward, asking the generator for
// the row before its first or after its last realized row and giving rows
// up at either end as they scroll away. Positions are positions among the
// realized rows (headers included), not element indexes.
#pragma once

#include <cstdint>

#include "platform/nuvex/list_generator.h"
#include "platform/nuvex/vector3f.h"

namespace nuvex {

class ISequentialGenerator {
 public:
  virtual ~ISequentialGenerator() = default;

  virtual uint32_t GetCount() = 0;
  virtual bool IsInitialized() const = 0;
  // The list's rows go to and come back from `pHost`.
  virtual void Initialize(IListHost* pHost, GLESStage* pPlatform, Library* pLibrary) = 0;
  virtual void Uninitialize() = 0;

  virtual void RealizeFirst(int32_t index) = 0;
  virtual bool CanRealizePrevious() = 0;
  virtual bool CanRealizeNext() = 0;
  virtual bool RealizePrevious() = 0;
  virtual bool RealizeNext() = 0;
  virtual bool UnrealizeHead() = 0;
  virtual bool UnrealizeTail() = 0;
  virtual void ClearRealizedItems() = 0;

  // The live window is head..tail; the rows outside it wait to be given up.
  virtual int32_t GetHeadIndex() const = 0;
  virtual int32_t GetTailIndex() const = 0;
  virtual uint32_t GetRealizedCount() const = 0;
  virtual int32_t GetRealizedDataIndex(uint32_t position) const = 0;
  virtual bool IsRealizedHeader(uint32_t position) const = 0;
  // Makes the row when it has none yet; null when none could be made.
  virtual IListItem* GetRealizedItem(uint32_t position) = 0;
  // `item` and `header` are the list's default sizes.
  virtual Vector3F GetRealizedItemSize(uint32_t position, const Vector3F& area, const Vector3F& item,
                                       const Vector3F& header) = 0;

  // Held while the list animates: no row is given up meanwhile.
  virtual void BeginDelayVirtualization() = 0;
  virtual void EndDelayVirtualization() = 0;
};

}  // namespace nuvex
