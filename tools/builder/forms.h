// Reads the window-description sources (ui/forms/*.form) into the stored form.
//
// A source is a list of lines; '#' starts a comment line. Texts are written in
// double quotes in UTF-8 (escapes \r \n \" \\ and ${NAME} for a value set with
// `set NAME "text"`) and stored in GBK.
//
//   set SITE "www.example"
//   window StartWindow 0x5203468C unit 0x0603468D module 0x190346C8
//     rect 50 50 283 257
//     frame 1
//     icon window.ico
//     caption "..."
//     on destroyed StartWindowDestroyed
//   control 按钮2 button 0x1603E9C3
//     parent 分组框2            (a unit name or identifier; default: the window)
//     rect 8 16 115 40
//     caption "..."
//     on clicked OpenHomeWindow
//
// Control kinds: edit picture group label button radio progress hyperlink
// timer picturebutton transparentlabel webview. Attributes: rect, parent,
// hidden, tab, notab, on EVENT ROUTINE (created/clicked = 0, destroyed = 2, or a
// number), and per kind: frame icon caption (window); colour text
// (transparentlabel); caption (button); selected caption (radio); background
// text (edit); picture (picture); toggle pictures F1 F2 F3 (picturebutton, "-"
// for none); caption target (hyperlink); address (webview); interval (timer).
// Picture and icon files are looked up in the source's folder, then in the
// assets folder.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "image/form.h"

namespace velmora::builder {

struct FormSource {
  std::string path;
  std::string text;
};

// Returns the code offset of a routine, or nullopt when there is none.
using RoutineLookup = std::function<std::optional<uint32_t>(const std::string&)>;

bool ParseForms(const std::vector<FormSource>& sources, const std::vector<std::string>& searchFolders,
                const RoutineLookup& routines, form::Form& out, std::string& error);

// UTF-8 to GBK; false when a character has no GBK form.
bool Utf8ToGbk(const std::string& utf8, std::string& gbk);

}  // namespace velmora::builder
