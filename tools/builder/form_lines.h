// The line grammar of the window-description sources: each line starts a
// window or a control, or gives an attribute to the unit read last. What the
// lines say is gathered into pending windows; parents are named, not yet
// resolved, and property blocks not yet encoded (form_finish.h does both once
// every source is read).
#pragma once

#include <string>
#include <vector>

#include "app_image/form_segment.h"
#include "tools/builder/form_words.h"
#include "tools/builder/forms.h"

namespace velmora::builder {

// One unit as its lines describe it, with the typed properties of its kind.
struct PendingUnit {
  form::Unit unit;
  std::string parentName;  // as written after `parent`; empty: the window itself
  std::string where;       // path:line of its window or control line
  form::WindowProperties window;
  form::TransparentLabelProperties transparentLabel;
  form::PushButtonProperties pushButton;
  form::RadioBoxProperties radio;
  form::EditBoxProperties edit;
  form::PictureBoxProperties picture;
  form::PictureButtonProperties pictureButton;
  form::HyperlinkProperties hyperlink;
  form::WebPageViewProperties webView;
  form::TimerProperties timer;
};

struct PendingWindow {
  std::string name;  // the source's name of the window, for the builder's messages
  form::Window window;
  std::vector<PendingUnit> units;  // the window's own unit first
  WindowSymbol symbol;             // constant empty: the code names no identifier of this window
};

// What the lines name outside the sources: picture and icon files (looked up
// in the source's own folder, then in `folders`) and routines of the code.
struct SourceLinks {
  std::vector<std::string> folders;
  RoutineLookup routines;
};

// Reads every line of `source` into `windows` (which holds the windows of the
// sources read before). `set` lines were read into `values` beforehand. Fails
// naming the source path and line. With no `links` (reading for the symbols
// only) no file is read and no routine looked up.
base::Status ReadLines(const FormSource& source, const FormValues& values, const SourceLinks* links,
               std::vector<PendingWindow>& windows);

}  // namespace velmora::builder
