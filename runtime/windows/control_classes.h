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
// Pointer-over tracking of a picture button.
void TrackPictureButtonHover(Control& button);
// WM_DRAWITEM of a picture button.
void DrawPictureButton(const Control& button, const DRAWITEMSTRUCT& item, bool on);

}  // namespace velmora::runtime::win
