// A forward walk over an ordered map of pointers, shaped for scripts: the
// cursor starts before the first element, Next steps onto each element in
// key order and answers false once it has come back round to the start.
#pragma once

#include <iterator>

namespace zentrix {

class IMapIterator {
 public:
  virtual ~IMapIterator() = default;
  // Goes back before the first element; answers whether the map has any.
  virtual bool First() = 0;
  // Steps onto the next element (the first one from the start); answers
  // false when it has passed the last one and stands at the start again.
  virtual bool Next() = 0;
};

// Does not own the map, which must outlive the cursor.
template <class Map>
class MapIterator : public IMapIterator {
 public:
  explicit MapIterator(const Map& map) : map_(&map), current_(map.end()) {}

  bool First() override {
    current_ = map_->end();
    return !map_->empty();
  }

  bool Next() override {
    current_ = current_ == map_->end() ? map_->begin() : std::next(current_);
    return current_ != map_->end();
  }

  // True before the first Next and after Next answered false; Key and Value
  // may be read only when it is false.
  bool AtStart() const { return current_ == map_->end(); }
  const typename Map::key_type& Key() const { return current_->first; }
  const typename Map::mapped_type& Value() const { return current_->second; }

 private:
  const Map* map_;
  typename Map::const_iterator current_;
};

}  // namespace zentrix
