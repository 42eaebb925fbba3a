// The event routines the mode windows' descriptions name (forms/home.form,
// forms/cafe.form): each runs the shared routine for its own window. The
// image binds an event to a routine by symbol name and passes it nothing, so
// each window needs routines of its own; the two sets are alike on purpose.
#include "ui/kept_settings.h"
#include "ui/mode_window_actions.h"
#include "ui/mode_window_place.h"

using velmora::Mode;
using velmora::WindowOf;

extern "C" {

void HomeWindowCreated() { velmora::ModeWindowCreated(WindowOf(Mode::Home)); }
void HomeToggleArrowPlay() { velmora::ClickArrowPlay(Mode::Home); }
void HomeToggleKeyRepeat() { velmora::ClickKeyRepeat(Mode::Home); }
void HomeToggleAutoStart() { velmora::ClickAutoStart(Mode::Home); }
void HomeMinimise() { velmora::MinimiseModeWindow(WindowOf(Mode::Home)); }
void HomeClose() { velmora::CloseModeWindow(WindowOf(Mode::Home)); }
void HomeDelayChanged() { velmora::SaveDelay(WindowOf(Mode::Home)); }
void HomeBeatChosen() { velmora::SaveBeatChoice(WindowOf(Mode::Home)); }
void HomeStatusClicked() { velmora::StatusLineClicked(WindowOf(Mode::Home)); }
void HomeWindowMoved() { velmora::ModeWindowMoved(WindowOf(Mode::Home)); }

void CafeWindowCreated() { velmora::ModeWindowCreated(WindowOf(Mode::Cafe)); }
void CafeToggleArrowPlay() { velmora::ClickArrowPlay(Mode::Cafe); }
void CafeToggleKeyRepeat() { velmora::ClickKeyRepeat(Mode::Cafe); }
void CafeToggleAutoStart() { velmora::ClickAutoStart(Mode::Cafe); }
void CafeMinimise() { velmora::MinimiseModeWindow(WindowOf(Mode::Cafe)); }
void CafeClose() { velmora::CloseModeWindow(WindowOf(Mode::Cafe)); }
void CafeDelayChanged() { velmora::SaveDelay(WindowOf(Mode::Cafe)); }
void CafeBeatChosen() { velmora::SaveBeatChoice(WindowOf(Mode::Cafe)); }
void CafeStatusClicked() { velmora::StatusLineClicked(WindowOf(Mode::Cafe)); }
void CafeWindowMoved() { velmora::ModeWindowMoved(WindowOf(Mode::Cafe)); }

}
