// Our own control window classes and the per-control behaviour of the system
// controls we use.
#pragma once

#include "runtime/windows/windows_state.h"

namespace velmora::runtime::win {

inline constexpr wchar_t kPictureBoxClass[] = L"VelmoraPictureBox";
inline constexpr wchar_t kTransparentLabelClass[] = L"VelmoraTransparentLabel";
inline constexpr wchar_t kWebPageViewClass[] = L"VelmoraWebPageView";

void RegisterControlClasses(HINSTANCE instance);

// A group box holding controls passes their notifications on to the window.
void MakeContainer(HWND groupBox);
// A picture button's pointer-over tracking and, for a two-state one, its
// answers to BM_GETCHECK and BM_GETSTATE and its accessible state.
void TrackPictureButton(Control& button);
// A two-state button shows its on/off property again: drawn, and told to
// accessibility clients. Other buttons: nothing.
void ShowToggleState(const Control& button);
// WM_DRAWITEM of a picture button.
void DrawPictureButton(const Control& button, const DRAWITEMSTRUCT& item, bool on);

}  // namespace velmora::runtime::win
