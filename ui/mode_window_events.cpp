// The event routines the mode windows' descriptions name (ui/forms/home.form,
// ui/forms/cafe.form): each runs the shared routine for its own window.
#include "ui/mode_window.h"
#include "workers/toggles.h"

using velmora::Mode;
using velmora::WindowOf;

extern "C" {

void HomeWindowCreated() { velmora::ModeWindowCreated(WindowOf(Mode::Home)); }
void HomeToggleArrowPlay() { velmora::ToggleArrowPlay(WindowOf(Mode::Home)); }
void HomeToggleKeyRepeat() { velmora::ToggleKeyRepeat(WindowOf(Mode::Home)); }
void HomeToggleAutoStart() { velmora::ToggleAutoStart(WindowOf(Mode::Home)); }
void HomeMinimise() { velmora::MinimiseModeWindow(WindowOf(Mode::Home)); }
void HomeClose() { velmora::CloseModeWindow(WindowOf(Mode::Home)); }

void CafeWindowCreated() { velmora::ModeWindowCreated(WindowOf(Mode::Cafe)); }
void CafeToggleArrowPlay() { velmora::ToggleArrowPlay(WindowOf(Mode::Cafe)); }
void CafeToggleKeyRepeat() { velmora::ToggleKeyRepeat(WindowOf(Mode::Cafe)); }
void CafeToggleAutoStart() { velmora::ToggleAutoStart(WindowOf(Mode::Cafe)); }
void CafeMinimise() { velmora::MinimiseModeWindow(WindowOf(Mode::Cafe)); }
void CafeClose() { velmora::CloseModeWindow(WindowOf(Mode::Cafe)); }

}
