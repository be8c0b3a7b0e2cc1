#include "platform/ce/windows/internal/window_table.h"
#include "services/common/store.h"
