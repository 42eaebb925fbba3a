#pragma once
#include "plugin/picture_cache.h"
