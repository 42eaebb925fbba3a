#include "runtime/foreground.h"

#include <windows.h>

namespace velmora::runtime {

int32_t ForegroundWindow() {
  // Window handles fit in 32 bits on 64-bit Windows too.
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(GetForegroundWindow()));
}

}  // namespace velmora::runtime
