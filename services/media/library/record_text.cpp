/*
 * Writes one packed record as a line of text and picks the layout a view's records follow;
 * RecordLine reads the masked fields in table order at a running offset, as they were packed.
 */
#include "services/media/library/record_text.h"

#include "services/media/library/query_result.h"
#include "services/media/library/views.h"

namespace Velora::Services::Melvane {

const TableSpec& ViewLayout(uint32_t viewId) {
  switch (viewId) {
    case TID_NOWPLAYING: return NowPlayingLayout();
    case TID_PLAYLIST: return PlaylistLayout();
    case TID_PLAYLISTSONGS:
    case VID_SONGS_OF_PLAYLIST: return PlaylistSongsLayout();
    default: return SongLayout();
  }
}

std::u16string RecordLine(const TableSpec& layout, uint32_t fieldMask, const uint8_t* record) {
  std::u16string line;
  uint32_t offset = 0;
  for (const FieldSpec& field : layout.fields()) {
    if ((fieldMask & field.mask) == 0) continue;
    // The offset is 0 only before the first masked field, every field size being 4 or 8, so a tab
    // goes between fields and never before the first.
    if (offset != 0) line += u'\t';
    if (pim::TypeOf(field.propertyId) == pim::CEVT_LPWSTR) {
      line += RecordText(record, offset);
    } else {
      const std::string number = std::to_string(RecordInteger(record, offset));
      line.append(number.begin(), number.end());
    }
    offset += field.size;
  }
  return line;
}

}  // namespace Velora::Services::Melvane
