#include "application/shell/startup.h"
