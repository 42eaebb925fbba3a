#include "runtime/host/trace.h"
#include "runtime/settings/settings_file.h"
