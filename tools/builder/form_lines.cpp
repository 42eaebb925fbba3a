/*
 * Parses one window-description source line by line into pending windows, adding them after the
 * windows of sources read before. LineReader keeps the current path:line in where_ and routes each
 * line by its first word. `window` starts a window whose own unit is its first unit, `control`
 * appends a unit to the last window, and every other keyword changes the last unit of the last
 * window. Unit kinds come from kKinds, and attribute keys come from kProperties, whose entries
 * hold accessors to the typed field they fill. Files are read and routines looked up only when
 * links are given.
 */
#include "tools/builder/form_lines.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace velmora::builder {
namespace {

using Words = std::vector<std::string>;

// Carries over only the message, with offset 0; Read prefixes it with the line's path:line.
template <class T>
base::Status FailedWith(const base::Result<T>& result) {
  return base::Status::Fail(result.error.what, 0);
}

// Maps a `control` kind word to its unit type and to whether a new control of that kind starts
// with the tab-stop flag.
struct KindName {
  const char* name;
  uint32_t type;
  bool tabStop;
};
constexpr KindName kKinds[] = {
    {"edit", form::kEditBox, true},
    {"picture", form::kPictureBox, false},
    {"group", form::kGroupBox, false},
    {"label", form::kLabel, false},
    {"button", form::kPushButton, true},
    {"radio", form::kRadioBox, true},
    {"progress", form::kProgressBar, false},
    {"hyperlink", form::kHyperlink, false},
    {"timer", form::kTimer, false},
    {"picturebutton", form::kPictureButton, false},
    {"transparentlabel", form::kTransparentLabel, false},
    {"webview", form::kWebPageView, true},
};

// A property of one kind of unit: the key, the kind of unit it applies to,
// the kind and number of its values, and where each value goes.
enum class ValueKind { Number, Text, File };
// Only the accessor that matches kind is set, since the factories below leave the other two null,
// and SetProperty calls only that one.
struct Property {
  const char* key;
  uint32_t unitType;
  ValueKind kind;
  size_t arity;
  uint32_t* (*number)(PendingUnit&) = nullptr;
  std::string* (*text)(PendingUnit&) = nullptr;
  std::vector<uint8_t>* (*file)(PendingUnit&, size_t value) = nullptr;
};
Property NumberProperty(const char* key, uint32_t unitType, uint32_t* (*field)(PendingUnit&)) {
  return {key, unitType, ValueKind::Number, 1, field};
}
Property TextProperty(const char* key, uint32_t unitType, std::string* (*field)(PendingUnit&)) {
  return {key, unitType, ValueKind::Text, 1, nullptr, field};
}
Property FileProperty(const char* key, uint32_t unitType, size_t arity,
                      std::vector<uint8_t>* (*field)(PendingUnit&, size_t)) {
  return {key, unitType, ValueKind::File, arity, nullptr, nullptr, field};
}
using U = PendingUnit;
// A key may belong to several unit types (caption to four, text to two), so a lookup needs both
// the key and the unit's type.
const Property kProperties[] = {
    NumberProperty("frame", form::kWindow, [](U& u) { return &u.window.frame; }),
    FileProperty("icon", form::kWindow, 1, [](U& u, size_t) { return &u.window.icon; }),
    TextProperty("caption", form::kWindow, [](U& u) { return &u.window.caption; }),
    NumberProperty("colour", form::kTransparentLabel, [](U& u) { return &u.transparentLabel.textColour; }),
    TextProperty("text", form::kTransparentLabel, [](U& u) { return &u.transparentLabel.text; }),
    NumberProperty("background", form::kEditBox, [](U& u) { return &u.edit.backgroundColour; }),
    TextProperty("text", form::kEditBox, [](U& u) { return &u.edit.text; }),
    TextProperty("caption", form::kPushButton, [](U& u) { return &u.pushButton.caption; }),
    NumberProperty("selected", form::kRadioBox, [](U& u) { return &u.radio.selected; }),
    TextProperty("caption", form::kRadioBox, [](U& u) { return &u.radio.caption; }),
    FileProperty("picture", form::kPictureBox, 1, [](U& u, size_t) { return &u.picture.picture; }),
    NumberProperty("toggle", form::kPictureButton, [](U& u) { return &u.pictureButton.toggle; }),
    FileProperty("pictures", form::kPictureButton, 3,
                 [](U& u, size_t value) {
                   // value is the position among the three file words, 0 normal, 1 hover, 2
                   // pressed; SetProperty passes only 0 to 2 because the arity is 3.
                   std::vector<uint8_t>* files[] = {&u.pictureButton.normal, &u.pictureButton.hover,
                                                    &u.pictureButton.pressed};
                   return files[value];
                 }),
    TextProperty("caption", form::kHyperlink, [](U& u) { return &u.hyperlink.caption; }),
    TextProperty("target", form::kHyperlink, [](U& u) { return &u.hyperlink.target; }),
    TextProperty("address", form::kWebPageView, [](U& u) { return &u.webView.address; }),
    NumberProperty("interval", form::kTimer, [](U& u) { return &u.timer.interval; }),
};

// The keyword counts as a word, so `rect 1 2 3 4` has five words for a count of four.
base::Status Arity(const Words& w, size_t count) {
  if (w.size() == count + 1) return base::Status::Ok();
  return base::Status::Fail(w[0] + " takes " + std::to_string(count) + " value(s)", 0);
}

// Reads the lines of one source, each on the window or unit read last.
class LineReader {
 public:
  // folder_ keeps the path up to its last '/': "forms/main.txt" gives "forms/". With no '/', npos
  // + 1 wraps to 0, so folder_ is empty and files are looked up relative to the working directory.
  LineReader(const FormSource& source, const FormValues& values, const SourceLinks* links,
             std::vector<PendingWindow>& windows)
      : source_(source),
        folder_(source.path.substr(0, source.path.find_last_of('/') + 1)),
        values_(values),
        links_(links),
        windows_(windows) {}

  base::Status Read() {
    const std::vector<std::string> lines = SourceLines(source_.text);
    for (size_t index = 0; index < lines.size(); ++index) {
      // Lines are numbered from 1.
      where_ = Where(source_.path, static_cast<int>(index + 1));
      const auto words = SplitWords(lines[index]);
      if (!words) return base::Status::Fail(where_ + ": " + words.error.what, 0);
      // SplitWords never yields an empty word, so [0][0] exists; a first word starting with '#'
      // makes the whole line a comment.
      if (words->empty() || (*words)[0][0] == '#') continue;
      if (const base::Status line = Line(*words); !line) return base::Status::Fail(where_ + ": " + line.error.what, 0);
    }
    return base::Status::Ok();
  }

 private:
  // One line: `set` (read before), a new window or control, or a line of the
  // unit read last.
  base::Status Line(const Words& w) {
    const std::string& key = w[0];
    // FormValues::Collect has already gathered the `set` lines before any source is read here.
    if (key == "set") return base::Status::Ok();
    if (key == "window") return AddWindow(w);
    // windows_ also holds earlier sources, so a source that opens with a control or attribute line
    // adds to the last window of the source read before it.
    if (windows_.empty()) return base::Status::Fail(key + " before any window", 0);
    PendingWindow& window = windows_.back();
    if (key == "control") return AddControl(window, w);
    // AddWindow always pushes the window's own unit, so back() exists; attribute lines before any
    // control apply to the window itself.
    PendingUnit& unit = window.units.back();
    if (key == "symbol") return Symbol(window, unit, w);
    if (key == "rect") return Rect(unit, w);
    if (key == "parent") return Parent(unit, w);
    if (key == "hidden") return Flag(unit, w, form::kVisible, false);
    if (key == "tab") return Flag(unit, w, form::kTabStop, true);
    if (key == "notab") return Flag(unit, w, form::kTabStop, false);
    if (key == "on") return On(unit, w);
    return SetProperty(unit, w);
  }

  // window NAME ID unit UNITID module MODULEID
  base::Status AddWindow(const Words& w) {
    // For example, `window main 1 unit 100 module 2` has seven words, with the literal words
    // `unit` and `module` at positions 3 and 5.
    if (w.size() != 7 || w[3] != "unit" || w[5] != "module") return base::Status::Fail("window NAME ID unit ID module ID", 0);
    const auto id = ReadNumber(w[2]);
    if (!id) return FailedWith(id);
    const auto unitId = ReadNumber(w[4]);
    if (!unitId) return FailedWith(unitId);
    const auto moduleId = ReadNumber(w[6]);
    if (!moduleId) return FailedWith(moduleId);
    // Names are checked against windows from earlier sources too; the message gives the line of
    // the other window's own unit.
    for (const PendingWindow& other : windows_) {
      if (other.name == w[1]) return base::Status::Fail("window " + w[1] + " is also named at " + other.units[0].where, 0);
    }
    PendingWindow pending;
    pending.name = w[1];
    // The 64-bit numbers are narrowed to 32 bits by the casts.
    pending.window.id = static_cast<uint32_t>(*id);
    pending.window.moduleId = static_cast<uint32_t>(*moduleId);
    PendingUnit own;
    own.unit.id = static_cast<uint32_t>(*unitId);
    own.unit.type = form::kWindow;
    own.where = where_;
    // The own unit must come first: ResolveParents skips units[0] as the window's own unit, and
    // the duplicate-name message above reads its where.
    pending.units.push_back(std::move(own));
    windows_.push_back(std::move(pending));
    return base::Status::Ok();
  }

  // control NAME KIND ID
  base::Status AddControl(PendingWindow& window, const Words& w) {
    if (base::Status arity = Arity(w, 3); !arity) return arity;
    const auto id = ReadNumber(w[3]);
    if (!id) return FailedWith(id);
    // For example, `control ok button 5` finds kPushButton and starts visible with a tab stop; a
    // `picture` control starts visible without one.
    const auto kind =
        std::find_if(std::begin(kKinds), std::end(kKinds), [&](const KindName& k) { return w[2] == k.name; });
    if (kind == std::end(kKinds)) return base::Status::Fail("unknown control kind " + w[2], 0);
    // Unit names are stored in GBK form, which is the form ParentId matches `parent` names
    // against.
    auto name = Utf8ToGbk(w[1]);
    if (!name) return base::Status::Fail("control name has no GBK form", 0);
    PendingUnit unit;
    unit.unit.id = static_cast<uint32_t>(*id);
    unit.unit.type = kind->type;
    unit.unit.name = std::move(*name);
    unit.where = where_;
    // A timer is never seen and takes no keyboard focus.
    if (kind->type == form::kTimer) unit.unit.flags = 0;
    else unit.unit.flags = form::kVisible | (kind->tabStop ? uint32_t{form::kTabStop} : 0u);
    window.units.push_back(std::move(unit));
    return base::Status::Ok();
  }

  // rect LEFT TOP WIDTH HEIGHT
  base::Status Rect(PendingUnit& u, const Words& w) {
    if (base::Status arity = Arity(w, 4); !arity) return arity;
    // Values fill LEFT TOP WIDTH HEIGHT in order, narrowed to 32 bits; a bad value fails after the
    // earlier ones are already written.
    int32_t* fields[] = {&u.unit.left, &u.unit.top, &u.unit.width, &u.unit.height};
    for (size_t i = 0; i < 4; ++i) {
      const auto value = ReadNumber(w[i + 1]);
      if (!value) return FailedWith(value);
      *fields[i] = static_cast<int32_t>(*value);
    }
    return base::Status::Ok();
  }

  base::Status Parent(PendingUnit& u, const Words& w) {
    if (base::Status arity = Arity(w, 1); !arity) return arity;
    // Only the name is kept, since it may name a control declared on a later line or an
    // identifier; FinishForm resolves it once all sources are read.
    u.parentName = w[1];
    return base::Status::Ok();
  }

  // hidden, tab, notab: a flag set or cleared.
  static base::Status Flag(PendingUnit& u, const Words& w, uint32_t flag, bool set) {
    if (base::Status arity = Arity(w, 0); !arity) return arity;
    // hidden clears kVisible, tab sets kTabStop and notab clears it; the last such line wins.
    u.unit.flags = set ? (u.unit.flags | flag) : (u.unit.flags & ~flag);
    return base::Status::Ok();
  }

  // on EVENT ROUTINE
  base::Status On(PendingUnit& u, const Words& w) {
    if (base::Status arity = Arity(w, 2); !arity) return arity;
    int64_t event;
    // created and clicked share one event value; any other word must be a number, so `on 0x10
    // Paint` gives event 16.
    if (w[1] == "created" || w[1] == "clicked") {
      event = form::kCreatedOrClicked;
    } else if (w[1] == "changed") {
      event = form::kChanged;
    } else if (w[1] == "destroyed") {
      event = form::kDestroyed;
    } else if (w[1] == "moved") {
      event = form::kMoved;
    } else {
      const auto number = ReadNumber(w[1]);
      if (!number) return FailedWith(number);
      event = *number;
    }
    uint32_t offset = 0;
    // With no links (reading for the symbols only), the routine name goes unchecked and the
    // binding gets offset 0.
    if (links_ != nullptr) {
      const std::optional<uint32_t> found = links_->routines(w[2]);
      if (!found) return base::Status::Fail("no routine named " + w[2] + " in the application code", 0);
      offset = *found;
    }
    // Event and offset are both narrowed to 32-bit signed values.
    u.unit.bindings.push_back({static_cast<int32_t>(event), static_cast<int32_t>(offset)});
    return base::Status::Ok();
  }

  // A line of kProperties: the key must name a property of the unit's kind.
  base::Status SetProperty(PendingUnit& u, const Words& w) {
    const std::string& key = w[0];
    const Property* known = nullptr;
    // The loop keeps the last entry with the key but stops early at one whose type matches, so
    // known has another type only when no entry fits. For example, `caption` on an edit box ends
    // on the hyperlink entry and fails as not applying.
    for (const Property& property : kProperties) {
      if (key != property.key) continue;
      known = &property;
      if (property.unitType == u.unit.type) break;
    }
    if (known == nullptr) return base::Status::Fail("unknown attribute " + key, 0);
    if (known->unitType != u.unit.type) return base::Status::Fail(key + " does not apply to this kind of unit", 0);
    if (base::Status arity = Arity(w, known->arity); !arity) return arity;
    if (known->kind == ValueKind::Number) {
      // The number is narrowed to 32 bits unsigned, so -1 is stored as 0xFFFFFFFF.
      const auto value = ReadNumber(w[1]);
      if (!value) return FailedWith(value);
      *known->number(u) = static_cast<uint32_t>(*value);
      return base::Status::Ok();
    }
    if (known->kind == ValueKind::Text) {
      // ReadText strips the quotes, decodes escapes and ${NAME} values, and converts the result to
      // GBK.
      auto text = ReadText(w[1], values_);
      if (!text) return FailedWith(text);
      *known->text(u) = std::move(*text);
      return base::Status::Ok();
    }
    // Each value word fills its slot in order: `pictures a.bmp - c.bmp` leaves the hover picture
    // empty.
    for (size_t i = 0; i < known->arity; ++i) {
      if (base::Status read = ReadFile(w[i + 1], *known->file(u, i)); !read) return read;
    }
    return base::Status::Ok();
  }

  // The bytes of a picture or icon file; "-" for none.
  base::Status ReadFile(const std::string& name, std::vector<uint8_t>& bytes) const {
    // The slot is cleared first, so "-" or a symbols-only read leaves it empty even if an earlier
    // line filled it; the failure message says picture for icons too.
    bytes.clear();
    if (name == "-" || links_ == nullptr) return base::Status::Ok();
    // The source's own folder is tried before the link folders, which are tried in their order;
    // the first file that opens is read whole.
    std::vector<std::string> candidates{folder_ + name};
    for (const std::string& folder : links_->folders) candidates.push_back(folder + "/" + name);
    for (const std::string& path : candidates) {
      std::ifstream in(path, std::ios::binary);
      if (in) {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return base::Status::Ok();
      }
    }
    return base::Status::Fail("picture file " + name + " not found", 0);
  }

  // `symbol CONSTANT TYPE` on a window, `symbol FIELD` on a control.
  base::Status Symbol(PendingWindow& window, const PendingUnit& u, const Words& w) {
    WindowSymbol& symbol = window.symbol;
    // The window's symbol starts with the fields window (the window's identifier) and windowUnit
    // (its own unit's identifier), and any fields already present are kept after them.
    if (u.unit.type == form::kWindow) {
      if (w.size() != 3 || !IsIdentifier(w[1]) || !IsIdentifier(w[2])) return base::Status::Fail("symbol CONSTANT TYPE", 0);
      if (!symbol.constant.empty()) return base::Status::Fail("the window already has the symbol " + symbol.constant, 0);
      std::vector<SymbolField> controls = std::move(symbol.fields);
      symbol = {w[1], w[2], where_, {{"window", window.window.id, where_}, {"windowUnit", u.unit.id, where_}}};
      symbol.fields.insert(symbol.fields.end(), controls.begin(), controls.end());
      return base::Status::Ok();
    }
    if (w.size() != 2 || !IsIdentifier(w[1])) return base::Status::Fail("symbol FIELD", 0);
    // A control's symbol needs the window's symbol line first; its field holds the control's
    // identifier.
    if (symbol.constant.empty()) return base::Status::Fail("symbol " + w[1] + " on a control of a window without a symbol", 0);
    // Field names are unique within one window's symbol, window and windowUnit included, so no
    // control can take those two.
    for (const SymbolField& field : symbol.fields) {
      if (field.name == w[1]) return base::Status::Fail("symbol " + w[1] + " is also given at " + field.where, 0);
    }
    symbol.fields.push_back({w[1], u.unit.id, where_});
    return base::Status::Ok();
  }

  const FormSource& source_;
  const std::string folder_;  // the source's folder, with its '/'
  const FormValues& values_;
  const SourceLinks* links_;
  std::vector<PendingWindow>& windows_;
  std::string where_;  // path:line of the line being read
};

}  // namespace

// Each call builds a fresh reader, so windows is the only state carried from one source to the
// next.
base::Status ReadLines(const FormSource& source, const FormValues& values, const SourceLinks* links,
               std::vector<PendingWindow>& windows) {
  return LineReader(source, values, links, windows).Read();
}

}  // namespace velmora::builder
