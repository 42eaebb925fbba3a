// The three toggles of a mode window. Each switches its run switch (the
// toggle picture button's on/off property), writes or deletes the pictures
// its loops need and starts or stops their worker threads. They run on the
// ordered-action threads that clicks and hotkeys start (ui/ordered_actions.h),
// one at a time, and take the toggle lock (toggle_lock.h).
//
// F10 and F11 are two ways of playing, so at most one of them is on per
// window: switching one on while the other is on switches the other off
// first. F3 is independent of both.
//
// A toggle that goes on while a worker of an earlier round has still not
// left (its stop timed out) refuses the start: its switch stays off, and the
// other of F10 and F11 stays as it was.
#pragma once

#include "state/mode_window.h"

namespace velmora {

void ToggleArrowPlay(const ModeWindow& window);   // F10: arrow play, and the beat key with "自动打P"
void ToggleKeyRepeat(const ModeWindow& window);   // F11: the five key-repeat workers
void ToggleAutoStart(const ModeWindow& window);   // F3: hold watcher and automatic ready/start

}  // namespace velmora
