#include "runtime/host/runtime_state.h"

#include "runtime/windows/window_library.h"

namespace velmora::runtime {
namespace {

bool Inside(std::span<const uint8_t> range, const void* address) {
  const auto at = reinterpret_cast<uintptr_t>(address);
  const auto begin = reinterpret_cast<uintptr_t>(range.data());
  return at >= begin && at - begin < range.size();
}

}  // namespace

RuntimeState& State() {
  static RuntimeState state;
  // The windows' state is made right after this one, so it is destroyed
  // before it at exit: closing windows still read the descriptions held here.
  static const bool windowsMade = (MakeWindowsState(), true);
  (void)windowsMade;
  return state;
}

bool InsideImageOrBlock(const void* address) {
  const RuntimeState& state = State();
  return Inside(state.imageBytes, address) || Inside(state.block, address);
}

bool InsideCode(uintptr_t address) { return Inside(State().code, reinterpret_cast<const void*>(address)); }

}  // namespace velmora::runtime
