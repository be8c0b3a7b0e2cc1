#include "services/common/lifetime.h"
#include "foundation/log/log.h"
