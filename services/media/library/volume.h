// The audio manager's music volume as the music tables hold it: the
// platform's volume identifier, whether it is mounted, and the making of a
// table on it.
#pragma once

#include "platform/cedb/cedb.h"
#include "services/media/library/table_layouts.h"

namespace Velora::Services::Melvane {

struct Volume {
  CEGUID guid;
  bool mounted = false;

  // Makes the table of the layout; false, traced, when the volume is not
  // mounted, the layout has more fields than a table takes, no memory is
  // left or the platform refuses (a table of that name is there already).
  bool createDatabase(const TableSpec& layout) const;
};

}  // namespace Velora::Services::Melvane
