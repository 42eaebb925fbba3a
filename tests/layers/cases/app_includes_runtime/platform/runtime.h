#pragma once
#include "contract/commands.h"
