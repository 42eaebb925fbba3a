// Reads the window-description sources (forms/*.form) into the stored form,
// in three steps: words and values (form_words.h), the line grammar
// (form_lines.h), finishing (form_finish.h).
//
// A source is a list of lines; '#' starts a comment line. Texts are written in
// double quotes in UTF-8 (escapes \r \n \" \\ and ${NAME} for a value set with
// `set NAME "text"`) and stored in GBK.
//
//   set SiteAddress "www.example"
//   window StartWindow 0x5203468C unit 0x0603468D module 0x190346C8
//     symbol kStart StartWindowIds
//     rect 50 50 283 257
//     frame 1
//     icon window.ico
//     caption "..."
//     on destroyed StartWindowDestroyed
//   control 按钮2 button 0x1603E9C3
//     symbol homeButton
//     parent 分组框2            (a unit name or identifier; default: the window)
//     rect 8 16 115 40
//     caption "..."
//     on clicked OpenHomeWindow
//
// Control kinds: edit picture group label button radio progress hyperlink
// timer picturebutton transparentlabel webview. Attributes: rect, parent,
// hidden, tab, notab, on EVENT ROUTINE (created/clicked/changed = 0, destroyed =
// 2, moved = 3, or a number), and per kind: frame icon caption (window); colour text
// (transparentlabel); caption (button); selected caption (radio); background
// text (edit); picture (picture); toggle pictures F1 F2 F3 (picturebutton, "-"
// for none); caption target (hyperlink); address (webview); interval (timer).
// Picture and icon files are looked up in the source's folder, then in the
// assets folder.
//
// A window's NAME names it in the builder's messages and must differ from
// every other window's; the image stores no window name (the runtime finds a
// window by its identifier), so the image does not change with it.
//
// `set` values are shared by all sources, whichever sets them; a `set` text
// is taken as written (no escapes, no ${NAME}). The identifiers
// the application code uses come from the sources too (WriteIdsHeader): a
// window's `symbol CONSTANT TYPE` names a constant of struct TYPE holding the
// window's identifiers (fields `window` and `windowUnit`) and those of its
// controls that carry `symbol FIELD`. Windows of one TYPE must name the same
// fields; each `set NAME` value becomes the text constant kNAME, in GBK.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app_image/form_segment.h"
#include "base/result.h"

namespace velmora::builder {

struct FormSource {
  std::string path;
  std::string text;
};

// Returns the code offset of a routine, or nullopt when there is none.
using RoutineLookup = std::function<std::optional<uint32_t>(const std::string&)>;

// The stored form of the sources; fails naming the source path and line.
base::Result<form::Form> ParseForms(const std::vector<FormSource>& sources,
                                     const std::vector<std::string>& searchFolders, const RoutineLookup& routines);

// The identifiers the sources name for the application code.
struct SymbolField {
  std::string name;
  uint32_t id = 0;
  std::string where;  // path:line
};
struct WindowSymbol {
  std::string constant, type, where;
  std::vector<SymbolField> fields;  // window and windowUnit first, then the controls in source order
};
struct FormSymbols {
  std::vector<WindowSymbol> windows;                        // in source order
  std::vector<std::pair<std::string, std::string>> values;  // `set` NAME, UTF-8 text
};

// Reads the sources for their symbols and values only (no pictures, no routines).
base::Result<FormSymbols> ReadFormSymbols(const std::vector<FormSource>& sources);

}  // namespace velmora::builder
