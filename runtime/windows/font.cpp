/*
 * Picks the first installed face of a fixed preference list by enumerating font families on the
 * screen DC, falling back to the default GUI font's face. It then creates a normal-weight font of
 * that face scaled to a window's DPI.
 */
#include "runtime/windows/font.h"

#include <cwchar>

#include "runtime/windows/dpi_scale.h"

namespace velmora::runtime::win {
namespace {

constexpr const wchar_t* kFaces[] = {
    L"Microsoft YaHei UI", L"SimSun", L"WenQuanYi Micro Hei", L"WenQuanYi Zen Hei", L"Noto Sans CJK SC",
};
// The negative value asks for a character height, not a cell height. At 144 DPI it scales to -18.
constexpr int kHeightAt96Dpi = -12;  // 9 points

int CALLBACK NoteFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;  // one match is enough
}

bool Installed(HDC dc, const wchar_t* face) {
  LOGFONTW query{};
  query.lfCharSet = DEFAULT_CHARSET;
  // The query is zeroed, so the copied name stays null-terminated even when the face is too long
  // to fit.
  wcsncpy(query.lfFaceName, face, LF_FACESIZE - 1);
  bool found = false;
  EnumFontFamiliesExW(dc, &query, NoteFound, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

}  // namespace

std::wstring FindUiFace() {
  WindowDc screen(nullptr);
  if (screen.get()) {
    for (const wchar_t* face : kFaces) {
      if (Installed(screen.get(), face)) return face;
    }
  }
  LOGFONTW fallback{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(fallback), &fallback);
  return fallback.lfFaceName;
}

OwnedFont CreateUiFont(const std::wstring& face, UINT dpi) {
  return OwnedFont(CreateFontW(ScaleToDpi(kHeightAt96Dpi, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                               DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                               DEFAULT_PITCH | FF_DONTCARE, face.c_str()));
}

}  // namespace velmora::runtime::win
