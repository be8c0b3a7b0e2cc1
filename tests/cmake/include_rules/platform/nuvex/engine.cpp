#include "foundation/log/log.h"
#include "platform/ce/types.h"
