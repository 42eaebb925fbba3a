// One visible top-level window as the window enumeration saw it.
#pragma once

#include <cstdint>

namespace velmora {

struct WindowEntry {
  int32_t window;
  int32_t processId;
  int32_t threadId;
  char* className;  // heap texts owned by the record
  char* title;
};

}  // namespace velmora
