#include "platform/runtime.h"
#include "runtime/windows/windows_state.h"
