#include "dance/beat_key.h"

#include "game/automation.h"
#include "game/game_window.h"
#include "input/edit_number.h"
#include "game/pixel_probe.h"
#include "game/screen_coordinate.h"
#include "game/watched_places.h"
#include "timing/precise_wait.h"
#include "platform/key_codes.h"
#include "contract/key_hold.h"
#include "platform/runtime.h"

namespace velmora {
namespace {

constexpr double kDelayUnitMs = 10.0;

// What differs between the two windows' beat keys.
struct BeatPlace {
  double dx;
  double dy;
  bool numberIsDelay;  // home: n x 10 ms delay; café: the point moves n pixels right
};

int32_t DelayMs(int32_t number) {
  const double ms = number * kDelayUnitMs;
  return ms >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(ms);
}

BeatPlace BeatPlaceOf(Mode mode) {
  if (mode == Mode::Cafe) return {place::kBeatPointCafe.x, place::kBeatPointCafe.y, false};
  return {place::kBeatPointHome.x, place::kBeatPointHome.y, true};
}

}  // namespace

void BeatKeyLoop(const ModeWindow& window) {
  const uint32_t toggle = window.ids.arrowPlayToggle;
  const BeatPlace place = BeatPlaceOf(window.mode);
  while (SwitchOn(window, toggle)) {
    const int32_t shift = place.numberIsDelay ? 0 : ReadDelayNumber(window);
    const Point corner = LoadLeftTop(*window.state.gameRect);
    const int32_t red = ProbeRed(ScreenCoordinate(corner.x, place.dx + shift), ScreenCoordinate(corner.y, place.dy));
    if (red > place::kBeatDarkestRed || !GameStillShown(window.state)) {
      // The runtime's pause is one wait, cheaper than a timer made for it.
      rt::Core(kCorePause, rt::IntArg(kProbeSpacingMs));
      continue;
    }
    if (place.numberIsDelay && !PreciseWaitWhileOn(DelayMs(ReadDelayNumber(window)), window, toggle)) break;
    if (!SwitchOn(window, toggle)) break;
    PressKey(window.state, vk::kSpace);
    // The plug-in's press returns with the key down and lets it up a hold
    // later. The next probe waits for that key-up, as when the press itself
    // held the key: a beat still dark while the game takes the key is not
    // pressed twice.
    if (!PreciseWaitWhileOn(kKeyHoldMs, window, toggle)) break;
  }
}

uint32_t VELMORA_CALLBACK BeatKeyThread(void* argument) {
  BeatKeyLoop(WindowOf(ModeOfArgument(argument)));
  return 0;
}

}  // namespace velmora
