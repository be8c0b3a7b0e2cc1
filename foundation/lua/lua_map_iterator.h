// The counted map iterator that scripts walk (a page group's pages by
// order): a map cursor with access to the current element and the map's
// size, kept alive by boost::intrusive_ptr.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include "foundation/base/ref_counted.h"
#include "foundation/lua/map_iterator.h"

namespace zentrix {

template <class Key, class Value>
class ILUAMapIterator : public IMapIterator, public RefCounted {
 public:
  virtual const Key& GetKey() = 0;
  virtual Value* GetValue() = 0;
  // The map's size now, wherever the cursor stands.
  virtual uint32_t GetCount() = 0;
};

// Over a map of Key to pointers to Value; does not own the map, which must
// outlive the iterator.
template <class Key, class Value, class Map>
class LUAMapIterator final : public ILUAMapIterator<Key, Value> {
  static_assert(std::is_same_v<typename Map::key_type, Key>);

 public:
  explicit LUAMapIterator(const Map& map) : map_(&map), cursor_(std::make_unique<MapIterator<Map>>(map)) {}

  bool First() override { return cursor_->First(); }
  bool Next() override { return cursor_->Next(); }

  // Off an element (before the first Next, after First, after Next answered
  // false) a script reads a default key and a null value rather than whatever
  // lies past the map's end.
  const Key& GetKey() override {
    static const Key none{};
    return cursor_->AtStart() ? none : cursor_->Key();
  }
  Value* GetValue() override { return cursor_->AtStart() ? nullptr : std::to_address(cursor_->Value()); }
  uint32_t GetCount() override { return static_cast<uint32_t>(map_->size()); }

 private:
  const Map* map_;
  std::unique_ptr<MapIterator<Map>> cursor_;
};

}  // namespace zentrix
