#pragma once
#include "app_image/form_segment.h"
#include "runtime/runtime_state.h"
