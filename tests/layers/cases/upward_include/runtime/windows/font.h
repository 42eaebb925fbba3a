#pragma once
#include "app_image/form_segment.h"
#include "runtime/host/runtime_state.h"
