#pragma once
#include "runtime/windows/font.h"
