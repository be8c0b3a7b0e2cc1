#include "platform/ce/windows/internal/window_table.h"
