#pragma once
#include "vision/find.h"
