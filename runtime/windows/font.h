// The one font face of all controls (one that shows Chinese), made at each
// window's DPI.
#pragma once

#include <windows.h>

#include <string>

#include "runtime/windows/handles.h"

namespace velmora::runtime::win {

// The first installed of the preferred faces, else the face of
// DEFAULT_GUI_FONT.
std::wstring FindUiFace();

// The controls' font: 9 points at `dpi` (12 pixels at 96 DPI).
OwnedFont CreateUiFont(const std::wstring& face, UINT dpi);

}  // namespace velmora::runtime::win
