// The sequential generator that leaves making rows to the listeners of its
// override events (scripts), which make them with CreateComponentFromLibrary.
// Without such listeners no entry ever gets a row.
#pragma once

#include <string_view>

#include "foundation/lists/component_row.h"
#include "foundation/lists/sequential_item_generator_base.h"
#include "platform/nuvex/character_reference.h"
#include "platform/nuvex/movie.h"

namespace nuvex {

template <class T>
class LUASequentialGenerator : public SequentialItemGeneratorBase<T> {
 public:
  explicit LUASequentialGenerator(Velora::ICollection<T>* collection) : SequentialItemGeneratorBase<T>(collection) {}

  // Filled by the binding module that declares this class for scripts.
  static inline swig_type_info* s_pvSwigType = nullptr;

  zentrix::SwigScriptObject CreateScriptObject() override { return {s_pvSwigType, this, false}; }

  // A new row showing that character, or no character when it cannot be
  // found, in the context of the list's container (none while the generator
  // serves no list); the caller hands it back through an override event.
  virtual ComponentListItem* CreateComponentFromLibrary(Movie* movie, std::u16string_view libraryName, int32_t index) {
    CharacterReference character;
    character.Resolve(movie, libraryName, index);
    return MakeComponentRow(character, this->ItemContainer());
  }
};

}  // namespace nuvex
