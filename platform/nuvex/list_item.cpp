/*
 * A row's selection flag changes, and its movie is asked for a new frame, only when the value
 * actually differs.
 */
#include "platform/nuvex/list_item.h"

#include "platform/nuvex/movie.h"

namespace nuvex {

swig_type_info* IListItem::s_pvSwigType = nullptr;

void ComponentListItem::SetSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  if (Movie* movie = GetMovie()) movie->UpdateReset();
}

}  // namespace nuvex
