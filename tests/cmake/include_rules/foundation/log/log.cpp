#include "application/app/application.h"
#include "platform/ce/windows/internal/window_table.h"
