// The runtime's windows: creates windows and their controls from the stored
// window descriptions, dispatches their events to the application's routines
// and keeps the controls' property values in a store that any thread may read
// and write without waiting for the user-interface thread. This header is the
// library's only door: nothing outside runtime/windows/ includes anything
// else of it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app_image/form_segment.h"

namespace velmora::runtime {

using EventRoutine = void (*)();

struct WindowHost {
  const form::Form* form;
  // Turns a binding's code offset into the routine to call; null: nothing runs.
  EventRoutine (*resolve)(int32_t codeOffset, void* context);
  void* context;
};

// Makes the library's state now instead of at its first use. State made
// before it outlives it at exit, so the core calls this right after making
// its own: windows still open at exit close while the descriptions they read
// are there.
void MakeWindowsState();

// Once, on the user-interface thread, before any window.
void InitWindows(const WindowHost& host);

// Any thread: whether it is the user-interface thread (the one that called
// InitWindows).
bool OnUiThread();

// Any thread: `routine` runs on the user-interface thread, posted there and
// never waited for.
void PostToUiThread(void (*routine)());

// User-interface thread (from another thread the request is posted). Opens the
// window, or brings it to the front when it is already open. The window's
// created event runs once the window and all its controls exist and it shows.
void CreateAndShowWindow(uint32_t windowId, bool modal);

// Any thread; posts to the user-interface thread when called elsewhere. A
// window whose event routine is running is destroyed when that routine returns.
void DestroyWindowById(uint32_t windowId);

// Any thread; never waits for the user-interface thread. Text properties are
// returned as a new NUL-terminated GBK block from the text allocator. Unknown
// window, unit or property: 0.
intptr_t ReadProperty(uint32_t window, uint32_t unit, int32_t property);
// Any thread. A text property's value is a pointer to a NUL-terminated GBK text.
void WriteProperty(uint32_t window, uint32_t unit, int32_t property, intptr_t value);

// Any thread: a manual-reset event set while the picture button's on/off
// property reads off, for waits that end when a switch goes off. The runtime
// owns it until the program ends; 0 when the unit has no on/off property.
intptr_t SwitchOffEvent(uint32_t window, uint32_t unit);

// The heap used for text results (std::malloc until set).
void SetTextAllocator(void* (*alloc)(size_t));

// For the message loop: handles the keyboard navigation (Tab between the
// controls in their tab order) of a message meant for one of our windows.
// `msg` is a MSG*. True when the message was handled and must not be
// dispatched again.
bool HandleWindowKeys(void* msg);

// Any thread (posted to the user-interface thread from elsewhere): the open
// window's taskbar button flashes until the window comes to the foreground,
// without taking the focus. Nothing when it is not open.
void FlashTaskbarButton(uint32_t windowId);

// User-interface thread: the HWND of an open window's unit (the window itself
// for its own unit), 0 when it is not open or the unit has no window (timers).
intptr_t WindowHandleOf(uint32_t windowId, uint32_t unitId);

}  // namespace velmora::runtime
