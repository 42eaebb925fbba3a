// Property numbers of the controls the application reads and writes through
// the runtime (entries 4 and 5), shared by the application and the runtime.
#pragma once

#include <cstdint>

namespace velmora {

enum PropertyNumber : int32_t {
  kPropertyVisible = 5,     // any control with a window: shown, 0 or 1
  kPropertyText = 8,        // edit box, transparent label: text (GBK)
  kPropertyOnOff = 9,       // picture button: on/off, 0 or 1
  kPropertySelected = 18,   // radio box: selected, 0 or 1; on a window: its WindowState
};

enum WindowState : int32_t { kWindowNormal = 0, kWindowMaximised = 1, kWindowMinimised = 2 };

}  // namespace velmora
