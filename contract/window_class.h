// The window class of the helper's own windows (the start window and the
// mode windows): the runtime registers it, and a second copy of the helper
// finds the first copy's windows by it.
#pragma once

#define VELMORA_TOP_WINDOW_CLASS "VelmoraWindow"

namespace velmora {

inline constexpr char kTopWindowClassName[] = VELMORA_TOP_WINDOW_CLASS;

}  // namespace velmora
