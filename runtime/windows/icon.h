// Window icons from the .ico files stored in window descriptions.
#pragma once

#include <cstdint>
#include <span>

#include "win32/handles.h"

namespace velmora::runtime::win {

// The icon of the file's entry closest to `size` × `size` pixels (more colours
// win a tie); empty when the file holds no usable entry.
win32::OwnedIcon IconFromFile(std::span<const uint8_t> file, int size);

}  // namespace velmora::runtime::win
