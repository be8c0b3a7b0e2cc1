// A record of a query's result as one line of text: the masked fields in
// table order, tab-separated, integers in decimal.
#pragma once

#include <cstdint>
#include <string>

#include "services/media/library/table_layouts.h"

namespace Velora::Services::Melvane {

// The table whose fields a view's records carry.
const TableSpec& ViewLayout(uint32_t viewId);

std::u16string RecordLine(const TableSpec& layout, uint32_t fieldMask, const uint8_t* record);

}  // namespace Velora::Services::Melvane
