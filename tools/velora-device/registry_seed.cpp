#include "platform/ce/text.h"
