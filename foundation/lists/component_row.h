// The one way list generators make a row from a library character.
#pragma once

#include "platform/nuvex/character_reference.h"
#include "platform/nuvex/list_item.h"

namespace nuvex {

// A new component row showing `character`; none when the reference is empty.
inline ComponentListItem* MakeComponentRow(const CharacterReference& character) {
  auto* item = new ComponentListItem;
  if (character.IsSet()) item->SetComponentClipCharacter(character.Get());
  return item;
}

}  // namespace nuvex
