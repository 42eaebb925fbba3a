// The application's top-level windows: opening one from its description,
// and the window procedure they share.
#pragma once

#include <cstdint>

#include <windows.h>

namespace velmora::runtime::win {

void RegisterTopWindowClass(HINSTANCE instance);

// Opens the window (or brings the open one to the front), creates its
// controls, shows it and runs its created event; a modal window disables the
// other open windows and returns when it is closed.
void OpenWindowById(uint32_t windowId, bool modal);

struct OpenWindow;

// Flashes the window's taskbar button until the window comes to the
// foreground; the focus stays where it is.
void FlashTaskbarButtonOf(const OpenWindow& window);

// Index of the unit within its window's units, or SIZE_MAX.
size_t UnitIndexOf(uint32_t windowId, uint32_t unitId);

}  // namespace velmora::runtime::win
