// A mode window's start-up, its minimise and close buttons, and the
// process-wide hotkeys that act on the mode window opened last.
#pragma once

#include <cstdint>

#include "app/mode_window.h"
#include "platform/runtime.h"

namespace velmora {

// The created event of both mode windows.
void ModeWindowCreated(const ModeWindow& window);

// A click on a toggle runs it on a thread of its own, as its hotkey does: a
// toggle may wait for workers to stop, and the user-interface thread must not
// wait (and re-enter its message loop) inside a button's click.
void ClickArrowPlay(Mode mode);
void ClickKeyRepeat(Mode mode);
void ClickAutoStart(Mode mode);

// Starts `action` with `argument` on a new thread whose handle is closed at
// once. Actions started this way run one at a time, in the order started.
void RunOnOwnThread(rt::ThreadRoutine action, int32_t argument);

void MinimiseModeWindow(const ModeWindow& window);
void CloseModeWindow(const ModeWindow& window);

// Registers a polled hotkey; returns its id (1000001 + position), or 0 when
// the key code gives no key index.
int32_t RegisterHotkey(rt::ThreadRoutine action, int32_t keyCode, int32_t modifiers, int32_t secondKey,
                       int32_t period);

}  // namespace velmora

// The timer routine that polls the hotkeys (SetTimer callback).
extern "C" void VELMORA_CALLBACK PollHotkeys(void* window, uint32_t message, uintptr_t event, uint32_t time);
