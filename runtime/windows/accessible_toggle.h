// What a toggle picture button tells screen readers and automation tools: it
// is drawn by its owner, so the system's own description would call it a
// push button that is never checked. Dynamic annotation (oleacc's
// IAccPropServices) makes it a check button whose checked state is the one
// it shows. Where the system offers no annotation (Wine), nothing happens.
#pragma once

#include <windows.h>

namespace velmora::runtime::win {

// User-interface thread: the button's role and checked state, and an event
// for listeners when the state changed.
void AnnotateToggle(HWND button, bool on);
// WM_NCDESTROY: drops the annotation kept for the window.
void ClearToggleAnnotation(HWND button);

}  // namespace velmora::runtime::win
