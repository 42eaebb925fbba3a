#include "platform/runtime.h"
#include "runtime/user_input/user_input_record.h"
