// The test program's stand-in for the runtime's entries (win32_entries.cpp).
#pragma once

#include <cstdint>

// Sets a property that entry 4 (rt::ReadProperty) then reads.
void SetTestProperty(uint32_t window, uint32_t unit, int32_t property, intptr_t value);
