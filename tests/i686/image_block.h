// Where the 32-bit test host lays out the i686 image: a fixed address, so the
// host's link can place the application's symbols at their final addresses.
#pragma once

#include <cstdint>

namespace velmora::i686 {

inline constexpr uint32_t kImageBlockAddress = 0x20000000;

}  // namespace velmora::i686
