#include "runtime/windows/window_library.h"
#include "runtime/windows/ui_work.h"
