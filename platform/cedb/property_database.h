// An open database of a volume of cedb/ and its current record. The whole
// order is read only when a seek by position needs it; a value seek reads
// just the records whose key equals the values, which lie together in the
// order. Records deleted since they were read are passed over; the handle's
// own writes are seen from the next seek on.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/ce/kernel/handles.h"
#include "platform/cedb/volume_file.h"

namespace cedb {

class PropertyDatabase final : public ce::KernelObject {
 public:
  PropertyDatabase(std::shared_ptr<VolumeFile> file, DWORD volume, DatabaseLayout layout,
                   std::optional<SORTORDERSPECEX> sortOrder, bool autoAdvance)
      : file_(std::move(file)),
        volume_(volume),
        layout_(std::move(layout)),
        sortOrder_(std::move(sortOrder)),
        autoAdvance_(autoAdvance) {}

  DWORD volume() const { return volume_; }
  const std::optional<SORTORDERSPECEX>& sortOrder() const { return sortOrder_; }

  // The seeks of CeSeekDatabaseEx; 0, with the last error set, when none.
  CEOID SeekPosition(DWORD seekType, DWORD value, DWORD* index);
  CEOID SeekValue(DWORD seekType, std::span<const pim::CEPROPVAL> values, DWORD* index);
  CEOID Read(std::span<const pim::CEPROPID> ids, std::vector<pim::CEPROPVAL>* values);
  CEOID Write(std::span<const pim::CEPROPVAL> values);
  bool Delete(CEOID record);

 private:
  // Where the current record was found: at a place of the whole order, or
  // among the records of the last value seek.
  enum class Place { kNone, kOrder, kMatches };

  bool LoadOrder();
  // The current record's place in the whole order, read when needed.
  bool ToOrder();
  CEOID Land(Place place, size_t at, DWORD* index);
  std::vector<CEOID>& List() { return place_ == Place::kOrder ? order_ : matches_; }

  const std::shared_ptr<VolumeFile> file_;
  const DWORD volume_;
  const DatabaseLayout layout_;
  const std::optional<SORTORDERSPECEX> sortOrder_;
  const bool autoAdvance_;
  std::vector<CEOID> order_;
  bool orderRead_ = false;
  std::vector<CEOID> matches_;
  std::vector<pim::CEPROPVAL> matchValues_;
  Place place_ = Place::kNone;
  size_t at_ = 0;
};

}  // namespace cedb
