// The sequential generator whose items and headers are component rows made
// from two characters of a movie library: the item character given at
// construction and the header character set later. Without a header
// character no headers are made, whatever the grouping function says.
#pragma once

#include <string_view>

#include "foundation/lists/component_row.h"
#include "foundation/lists/sequential_item_generator_base.h"
#include "platform/nuvex/character_reference.h"
#include "platform/nuvex/library.h"
#include "platform/nuvex/library_manager.h"
#include "platform/nuvex/movie.h"

namespace nuvex {

template <class T>
class SequentialLibraryGenerator : public SequentialItemGeneratorBase<T> {
 public:
  SequentialLibraryGenerator(Velora::ICollection<T>* collection, Movie* movie, std::u16string_view libraryName,
                             int32_t index)
      : SequentialItemGeneratorBase<T>(collection) {
    m_ItemCharacter.Resolve(movie, libraryName, index);
  }

  // Filled by the binding module that declares this class for scripts.
  static inline swig_type_info* s_pvSwigType = nullptr;

  zentrix::SwigScriptObject CreateScriptObject() override { return {s_pvSwigType, this, false}; }

  void SetHeaderComponent(Movie* movie, std::u16string_view libraryName, int32_t index) {
    m_HeaderCharacter.Resolve(movie, libraryName, index);
  }
  // An empty name switches headers off; a character the library does not
  // have leaves the header character as it was.
  void SetHeaderComponent(Movie* movie, std::u16string_view libraryName, std::u16string_view characterName) {
    if (libraryName.empty() || characterName.empty()) {
      m_HeaderCharacter.Clear();
      return;
    }
    Library* library = movie != nullptr ? movie->GetLibraryManager().GetLibrary(libraryName) : nullptr;
    const Character* character = library != nullptr ? library->GetCharacter(characterName) : nullptr;
    if (character != nullptr) m_HeaderCharacter.Resolve(movie, libraryName, character->GetIndex());
  }

 protected:
  bool InternalCanCreateHeaders() override { return m_HeaderCharacter.IsSet(); }
  IListItem* InternalCreateNode(T*) override { return MakeComponentRow(m_ItemCharacter, this->ItemContainer()); }
  IListItem* InternalCreateHeader(T*) override { return MakeComponentRow(m_HeaderCharacter, this->ItemContainer()); }

 private:
  CharacterReference m_ItemCharacter;
  CharacterReference m_HeaderCharacter;
};

}  // namespace nuvex
