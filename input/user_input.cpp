#include "input/user_input.h"

#include "input/wait.h"
#include "platform/key_codes.h"
#include "platform/runtime.h"
#include "state/globals.h"

namespace velmora {
namespace {

// A recorded use: the tick count in the low half, this bit above it; a
// record of 0 has seen no use.
constexpr uint64_t kSeen = uint64_t{1} << 32;

struct KeyRange {
  int32_t first, last;
};
constexpr KeyRange kTypingKeys[] = {
    {0x08, 0x09},  // Backspace, Tab
    {0x2E, 0x2E},  // Delete
    {0x30, 0x39},  // digits
    {0x41, 0x5A},  // letters
    {0x60, 0x6F},  // number pad
    {0xBA, 0xC0},  // punctuation
    {0xDB, 0xDE},
};

// GetAsyncKeyState returns a SHORT: its high bit is set while the key is
// down, its low bit when the key was pressed since the previous query.
int16_t KeyState(int32_t key) { return static_cast<int16_t>(rt::Dll(kDllGetAsyncKeyState, key)); }

uint32_t IdleSince(const std::atomic<uint64_t>& usedAt, uint32_t nowMs) {
  const uint64_t recorded = usedAt.load();
  if (recorded == 0) return kNeverUsedMs;
  // Another loop may have stamped a use after this look read its clock.
  const auto elapsed = static_cast<int32_t>(nowMs - static_cast<uint32_t>(recorded));
  return elapsed < 0 ? 0 : static_cast<uint32_t>(elapsed);
}

}  // namespace

void LookAtUserInput(UserInputLook& look) {
  bool held = false;
  bool mouseUsed = false;
  for (const int32_t button : {vk::kLeftButton, vk::kRightButton, vk::kMiddleButton}) {
    const int16_t state = KeyState(button);
    held = held || state < 0;
    mouseUsed = mouseUsed || state != 0;
  }
  bool keyUsed = false;
  for (const KeyRange& range : kTypingKeys) {
    // Every key is read (no short cut), so every "pressed since" bit is taken now.
    for (int32_t key = range.first; key <= range.last; ++key) keyUsed = KeyState(key) != 0 || keyUsed;
  }
  // The clock after the reads: a use is never stamped earlier than it was seen.
  const uint32_t nowMs = TickCount();
  if (mouseUsed) globals.mouseUsedAt.store(kSeen | nowMs);
  if (keyUsed) globals.keyUsedAt.store(kSeen | nowMs);
  const uint32_t mouseIdle = IdleSince(globals.mouseUsedAt, nowMs);
  const uint32_t keyIdle = IdleSince(globals.keyUsedAt, nowMs);
  const uint32_t switchIdle = IdleSince(globals.windowSwitchedAt, nowMs);
  uint32_t idle = mouseIdle < keyIdle ? mouseIdle : keyIdle;
  if (switchIdle < idle) idle = switchIdle;
  look = {nowMs, held, mouseIdle, idle};
}

void RecordKeyUse() { globals.keyUsedAt.store(kSeen | TickCount()); }

void RecordWindowSwitch() { globals.windowSwitchedAt.store(kSeen | TickCount()); }

}  // namespace velmora
