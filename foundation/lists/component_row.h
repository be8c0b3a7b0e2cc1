// The one way list generators make a row from a library character.
#pragma once

#include "platform/nuvex/asset.h"
#include "platform/nuvex/character_reference.h"
#include "platform/nuvex/list_item.h"

namespace nuvex {

// A new component row showing `character` (none when the reference is
// empty), in the scene context of the list's item container when there is
// one: the row knows its movie before the list takes it.
inline ComponentListItem* MakeComponentRow(const CharacterReference& character, const Asset* container) {
  auto* item = new ComponentListItem;
  if (character.IsSet()) item->SetComponentClipCharacter(character.Get());
  if (container != nullptr) item->SetContext(*container);
  return item;
}

}  // namespace nuvex
