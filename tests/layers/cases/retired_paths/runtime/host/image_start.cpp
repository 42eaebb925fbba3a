#include "contract/hand_off.h"
#include "loader/hand_off.h"
#include "runtime/windows/windows.h"
