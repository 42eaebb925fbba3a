#pragma once
#include "image/form.h"
#include "runtime/runtime_state.h"
