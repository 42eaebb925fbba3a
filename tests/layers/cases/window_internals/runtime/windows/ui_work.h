#pragma once
#include "runtime/windows/windows_state.h"
