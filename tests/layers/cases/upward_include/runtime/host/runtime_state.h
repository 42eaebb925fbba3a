#pragma once
#include "runtime/windows/window_library.h"
