// Creating the controls of a window from their descriptions, and showing a
// property value from the store on its control.
#pragma once

#include "runtime/windows/windows_state.h"

namespace velmora::runtime::win {

// Creates every unit's control in unit order (a parent before its children),
// each a child of its parent's control, or of the window when the parent is 0.
// Later units lie over earlier siblings. Rectangles, pictures and font are
// those of the window's DPI. Values come from the store, which the caller has
// just reset.
void CreateControls(OpenWindow& window);

// Lays the created controls out again for the window's DPI and font (after
// it moved to a monitor of another DPI): rectangles, font and pictures.
void RescaleControls(OpenWindow& window);

// Makes unit `unitIndex`'s control show the store's current value of
// `property`; a window-state write shows `value` (minimise, maximise, restore).
void ShowStoredValue(OpenWindow& window, size_t unitIndex, int32_t property, intptr_t value);

// Moves the keyboard focus from `from` (null: from the start) to the next, or
// previous, control in unit order that is in the tab order, shown and enabled.
void MoveFocusInTabOrder(OpenWindow& window, const Control* from, bool backwards);

}  // namespace velmora::runtime::win
