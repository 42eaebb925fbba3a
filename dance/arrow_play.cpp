#include "dance/arrow_play.h"

#include <algorithm>

#include "dance/arrow_keys.h"
#include "dance/arrow_rhythm.h"
#include "game/automation.h"
#include "game/game_window.h"
#include "platform/text_match.h"
#include "game/watched_places.h"
#include "timing/precise_wait.h"
#include "platform/key_codes.h"
#include "platform/runtime.h"

namespace velmora {
namespace {

// The list order makes a picture's position + 37 its arrow's virtual key:
// left, up, right, down.
constexpr char kArrowSearchList[] = "3.bmp|1.bmp|4.bmp|2.bmp";
// A look on time wakes a millisecond or two after its grid point, so two
// looks one spacing apart on the grid may be stamped a millisecond short of
// it; up to half an interval short still counts as the spacing, or such
// jitter would cost a whole interval. Looks later than that are judged by
// their stamps.
constexpr int32_t kWakeJitterMs = kLookIntervalMs / 2;
// Looks are at least one interval apart, so the oldest look that must agree
// is among the latest kKeptLooks.
constexpr int32_t kKeptLooks = kConfirmAfterMs / kLookIntervalMs + 1;

// The latest kKeptLooks looks of one pass, each with the tick count it was
// taken at (read right before the search, which captures the screen first).
struct Looks {
  char* results[kKeptLooks];
  uint32_t takenAt[kKeptLooks];
  int32_t count;  // looks taken this pass; the latest is at (count - 1) % kKeptLooks
};

bool StillOn(const ModeWindow& window) { return SwitchOn(window, window.ids.arrowPlayToggle); }
bool WaitUntilWhileOn(const ModeWindow& window, uint32_t due) {
  return PreciseWaitUntilWhileOn(due, window, window.ids.arrowPlayToggle);
}
// The wait before a look does not watch the switch: it is one look interval
// at most, so play still stops within one interval, and watching would wake the
// thread every few milliseconds, fifty times a second.
bool WaitForLook(const ModeWindow& window, uint32_t due) {
  const auto left = static_cast<int32_t>(due - TickCount());
  if (left > 0) PreciseWait(left);
  return StillOn(window);
}

// The first slot of a grid that starts at `start` with `spacing`, after
// `slot`, whose time has not passed yet: a step that ran late goes at the
// next free point, and the grid stays where it was.
int32_t NextFreeSlot(uint32_t start, int32_t spacing, int32_t slot) {
  const auto elapsed = static_cast<int32_t>(TickCount() - start);
  const int32_t due = elapsed <= 0 ? 0 : (elapsed + spacing - 1) / spacing;
  return std::max(slot + 1, due);
}

// One look at the arrow strip of the game window, kept as the pass's latest
// look.
const char* Look(const ModeState& state, Looks& looks) {
  const Point corner = LoadLeftTop(*state.gameRect);
  const int32_t at = looks.count % kKeptLooks;
  rt::Free(looks.results[at]);
  looks.takenAt[at] = TickCount();
  looks.results[at] = FindPictures(state, OffsetRect(corner.x, corner.y, place::kArrowStrip), kArrowSearchList);
  ++looks.count;
  return looks.results[at];
}

// Whether the latest look equals the latest kept looks taken at least one and
// at least two look spacings before it (two looks, the second older than the
// first).
bool Agrees(const Looks& looks) {
  const int32_t latest = (looks.count - 1) % kKeptLooks;
  const uint32_t latestAt = looks.takenAt[latest];
  int32_t back = 1;
  for (int32_t needed = 1; needed < kAgreeingLooks; ++needed) {
    const auto spacing = static_cast<int32_t>(needed * kLookSpacingMs);
    // The latest look taken `spacing` ms or more before the latest one.
    for (;; ++back) {
      if (back >= looks.count || back >= kKeptLooks) return false;
      const int32_t earlier = (looks.count - 1 - back) % kKeptLooks;
      if (static_cast<int32_t>(latestAt - looks.takenAt[earlier]) < spacing - kWakeJitterMs) continue;
      if (!TextsEqual(looks.results[earlier], looks.results[latest])) return false;
      break;
    }
    ++back;
  }
  return true;
}

// Looks every kLookIntervalMs until a look agrees with the two taken one and
// two look spacings before it; returns that look's result (the empty text when the
// strip steadily shows nothing), or null when the toggle turned off first.
// Only looks of this pass count. A look that runs late moves the next one to
// the next free point of the grid.
const char* ConfirmRow(const ModeWindow& window, Looks& looks) {
  looks.count = 0;
  const uint32_t start = TickCount();
  for (int32_t slot = 0;; slot = NextFreeSlot(start, kLookIntervalMs, slot)) {
    if (!WaitForLook(window, start + static_cast<uint32_t>(slot * kLookIntervalMs))) return nullptr;
    const char* result = Look(window.state, looks);
    if (Agrees(looks)) return result ? result : "";
  }
}

// Presses the row's arrows left to right on a kKeySpacingMs grid from the first
// key-down, whatever a press costs (one that runs late moves the next key to
// the next free grid point), and returns at the grid point after the last
// key. False when the toggle turned off before the row was done.
bool PlayRow(const ModeWindow& window, const char* row) {
  List<int32_t>& keys = *window.state.arrowKeys;
  CollectArrowKeys(row, keys);
  std::sort(keys.items, keys.items + keys.count);
  const uint32_t start = TickCount();
  int32_t slot = 0;
  for (int32_t i = 0; i < keys.count; ++i) {
    if (!WaitUntilWhileOn(window, start + static_cast<uint32_t>(slot * kKeySpacingMs))) return false;
    PressKey(window.state, vk::kLeft + PositionOfKey(keys.items[i]));
    slot = NextFreeSlot(start, kKeySpacingMs, slot);
  }
  return keys.count == 0 || WaitUntilWhileOn(window, start + static_cast<uint32_t>(slot * kKeySpacingMs));
}

}  // namespace

void ArrowPlayLoop(const ModeWindow& window) {
  Looks looks{};
  while (StillOn(window)) {
    LookUpGame(window.state);  // the game may have been restarted since the last row
    const char* row = ConfirmRow(window, looks);
    if (!row || !PlayRow(window, row)) break;
  }
  for (char* result : looks.results) rt::Free(result);
  Clear(*window.state.arrowKeys);
}

uint32_t VELMORA_CALLBACK ArrowPlayThread(void* argument) {
  ArrowPlayLoop(WindowOf(ModeOfArgument(argument)));
  return 0;
}

}  // namespace velmora
