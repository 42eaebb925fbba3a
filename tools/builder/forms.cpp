#include "tools/builder/forms.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <span>
#include <sstream>

namespace velmora::builder {
namespace {

struct KindName {
  const char* name;
  uint32_t type;
  bool tabStop;
};
constexpr KindName kKinds[] = {
    {"edit", form::kEditBox, true},         {"picture", form::kPictureBox, false},
    {"group", form::kGroupBox, false},      {"label", form::kLabel, false},
    {"button", form::kPushButton, true},    {"radio", form::kRadioBox, true},
    {"progress", form::kProgressBar, false}, {"hyperlink", form::kHyperlink, false},
    {"timer", form::kTimer, false},         {"picturebutton", form::kPictureButton, false},
    {"transparentlabel", form::kTransparentLabel, false}, {"webview", form::kWebPageView, true},
};

// The typed properties of one unit, gathered while its lines are read.
struct PendingUnit {
  form::Unit unit;
  std::string parentName;
  std::string path;
  int line = 0;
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
  form::Window window;
  std::vector<PendingUnit> units;
  WindowSymbol symbol;  // constant empty: the code names no identifier of this window
};

bool IsIdentifier(const std::string& word) {
  if (word.empty() || std::isdigit(static_cast<unsigned char>(word[0]))) return false;
  return std::all_of(word.begin(), word.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

std::string Where(const std::string& path, int line) { return path + ":" + std::to_string(line); }

// Splits a line into words; a double-quoted text is one word (kept quoted).
bool SplitWords(const std::string& line, std::vector<std::string>& words) {
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') { ++i; continue; }
    size_t start = i;
    if (line[i] == '"') {
      ++i;
      while (i < line.size() && line[i] != '"') i += line[i] == '\\' ? 2 : 1;
      if (i >= line.size()) return false;
      ++i;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    }
    words.push_back(line.substr(start, i - start));
  }
  return true;
}

class Parser {
 public:
  Parser(const std::vector<std::string>& folders, const RoutineLookup& routines, bool readFiles)
      : folders_(folders), routines_(routines), readFiles_(readFiles) {}

  // First pass: the `set` values, which every source may use.
  bool CollectValues(const FormSource& source, std::string& error) {
    std::istringstream in(source.text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::vector<std::string> words;
      if (!SplitWords(line, words) || words.empty() || words[0] != "set") continue;
      if (words.size() != 3 || words[2].size() < 2 || words[2].front() != '"' || !IsIdentifier(words[1])) {
        return Fail(source.path, number, "set NAME \"text\"", error);
      }
      const std::string value = words[2].substr(1, words[2].size() - 2);
      const auto [known, added] = values_.emplace(words[1], value);
      if (!added && known->second != value) {
        return Fail(source.path, number, words[1] + " is set to another text at " + valueWhere_[words[1]], error);
      }
      if (added) {
        valueWhere_[words[1]] = Where(source.path, number);
        valueOrder_.push_back(words[1]);
      }
    }
    return true;
  }

  bool ParseSource(const FormSource& source, std::string& error) {
    std::istringstream in(source.text);
    std::string line;
    sourceFolder_ = source.path.substr(0, source.path.find_last_of('/') + 1);
    path_ = source.path;
    for (int number = 1; std::getline(in, line); ++number) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::vector<std::string> words;
      if (!SplitWords(line, words)) return Fail(source.path, number, "unterminated text", error);
      if (words.empty() || words[0][0] == '#') continue;
      std::string why;
      if (!Apply(words, number, why)) return Fail(source.path, number, why, error);
    }
    return true;
  }

  bool Symbols(FormSymbols& out, std::string& error) const {
    std::map<std::string, std::string> constants;  // constant -> where
    for (const PendingWindow& pending : windows_) {
      const WindowSymbol& symbol = pending.symbol;
      if (symbol.constant.empty()) continue;
      const auto [known, added] = constants.emplace(symbol.constant, symbol.where);
      if (!added) {
        error = symbol.where + ": " + symbol.constant + " is also the symbol of the window at " + known->second;
        return false;
      }
      out.windows.push_back(symbol);
    }
    for (const std::string& name : valueOrder_) out.values.emplace_back(name, values_.at(name));
    return true;
  }

  bool Finish(form::Form& out, std::string& error) {
    std::sort(windows_.begin(), windows_.end(),
              [](const PendingWindow& a, const PendingWindow& b) { return a.window.id < b.window.id; });
    for (PendingWindow& pending : windows_) {
      if (!FinishWindow(pending, error)) return false;
      out.windows.push_back(std::move(pending.window));
    }
    return true;
  }

 private:
  static bool Fail(const std::string& path, int line, const std::string& why, std::string& error) {
    error = path + ":" + std::to_string(line) + ": " + why;
    return false;
  }

  bool Text(const std::string& word, std::string& gbk, std::string& why) {
    if (word.size() < 2 || word.front() != '"' || word.back() != '"') { why = "expected a quoted text"; return false; }
    std::string utf8;
    for (size_t i = 1; i + 1 < word.size(); ++i) {
      char c = word[i];
      if (c == '\\' && i + 2 < word.size()) {
        const char e = word[++i];
        utf8 += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
      } else if (c == '$' && i + 1 < word.size() && word[i + 1] == '{') {
        const size_t close = word.find('}', i);
        if (close == std::string::npos) { why = "unterminated ${"; return false; }
        const std::string name = word.substr(i + 2, close - i - 2);
        const auto found = values_.find(name);
        if (found == values_.end()) { why = "no value named " + name; return false; }
        utf8 += found->second;
        i = close;
      } else {
        utf8 += c;
      }
    }
    if (!Utf8ToGbk(utf8, gbk)) { why = "text has a character without a GBK form"; return false; }
    return true;
  }

  static bool Number(const std::string& word, int64_t& value) {
    try {
      size_t used = 0;
      value = std::stoll(word, &used, 0);
      return used == word.size();
    } catch (...) {
      return false;
    }
  }

  bool File(const std::string& name, std::vector<uint8_t>& bytes, std::string& why) {
    if (name == "-" || !readFiles_) { bytes.clear(); return true; }
    std::vector<std::string> candidates{sourceFolder_ + name};
    for (const std::string& folder : folders_) candidates.push_back(folder + "/" + name);
    for (const std::string& path : candidates) {
      std::ifstream in(path, std::ios::binary);
      if (in) {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
      }
    }
    why = "picture file " + name + " not found";
    return false;
  }

  // One line of a source: `set` (read before), a new window or control, or an
  // attribute of the unit read last.
  bool Apply(const std::vector<std::string>& w, int line, std::string& why) {
    const std::string& key = w[0];
    if (key == "set") return true;  // read by CollectValues
    if (key == "window") return AddWindow(w, line, why);
    if (windows_.empty()) { why = key + " before any window"; return false; }
    PendingWindow& window = windows_.back();
    if (key == "control") return AddControl(window, w, line, why);
    PendingUnit& u = window.units.back();
    if (key == "symbol") return Symbol(window, u, w, line, why);
    for (const UnitLine& unitLine : kUnitLines) {
      if (key == unitLine.key) return Arity(w, unitLine.arity, why) && (this->*unitLine.read)(u, w, why);
    }
    return SetProperty(u, w, why);
  }

  static bool Arity(const std::vector<std::string>& w, size_t count, std::string& why) {
    if (w.size() == count + 1) return true;
    why = w[0] + " takes " + std::to_string(count) + " value(s)";
    return false;
  }

  static bool NumberAt(const std::vector<std::string>& w, size_t index, int64_t& value, std::string& why) {
    if (Number(w[index], value)) return true;
    why = "not a number: " + w[index];
    return false;
  }

  // The values of the line, all numbers.
  static bool Numbers(const std::vector<std::string>& w, std::span<int64_t> values, std::string& why) {
    for (size_t i = 0; i < values.size(); ++i) {
      if (!NumberAt(w, i + 1, values[i], why)) return false;
    }
    return true;
  }

  // window NAME ID unit UNITID module MODULEID
  bool AddWindow(const std::vector<std::string>& w, int line, std::string& why) {
    if (w.size() != 7 || w[3] != "unit" || w[5] != "module") { why = "window NAME ID unit ID module ID"; return false; }
    int64_t id, unitId, moduleId;
    if (!NumberAt(w, 2, id, why) || !NumberAt(w, 4, unitId, why) || !NumberAt(w, 6, moduleId, why)) return false;
    PendingWindow pending;
    pending.window.id = static_cast<uint32_t>(id);
    pending.window.moduleId = static_cast<uint32_t>(moduleId);
    PendingUnit own;
    own.unit.id = static_cast<uint32_t>(unitId);
    own.unit.type = form::kWindow;
    own.line = line;
    own.path = path_;
    pending.units.push_back(std::move(own));
    windows_.push_back(std::move(pending));
    return true;
  }

  // control NAME KIND ID
  bool AddControl(PendingWindow& window, const std::vector<std::string>& w, int line, std::string& why) {
    int64_t id;
    if (!Arity(w, 3, why) || !NumberAt(w, 3, id, why)) return false;
    const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const KindName& k) { return w[2] == k.name; });
    if (kind == std::end(kKinds)) { why = "unknown control kind " + w[2]; return false; }
    PendingUnit unit;
    unit.unit.id = static_cast<uint32_t>(id);
    unit.unit.type = kind->type;
    unit.line = line;
    unit.path = path_;
    if (!Utf8ToGbk(w[1], unit.unit.name)) { why = "control name has no GBK form"; return false; }
    unit.unit.flags = form::kVisible | (kind->tabStop ? uint32_t{form::kTabStop} : 0u);
    if (kind->type == form::kTimer) unit.unit.flags = 0;
    window.units.push_back(std::move(unit));
    return true;
  }

  bool Rect(PendingUnit& u, const std::vector<std::string>& w, std::string& why) {
    int64_t v[4];
    if (!Numbers(w, v, why)) return false;
    u.unit.left = static_cast<int32_t>(v[0]), u.unit.top = static_cast<int32_t>(v[1]);
    u.unit.width = static_cast<int32_t>(v[2]), u.unit.height = static_cast<int32_t>(v[3]);
    return true;
  }
  bool Parent(PendingUnit& u, const std::vector<std::string>& w, std::string&) { u.parentName = w[1]; return true; }
  bool Hidden(PendingUnit& u, const std::vector<std::string>&, std::string&) { u.unit.flags &= ~uint32_t{form::kVisible}; return true; }
  bool Tab(PendingUnit& u, const std::vector<std::string>&, std::string&) { u.unit.flags |= form::kTabStop; return true; }
  bool NoTab(PendingUnit& u, const std::vector<std::string>&, std::string&) { u.unit.flags &= ~uint32_t{form::kTabStop}; return true; }

  // on EVENT ROUTINE
  bool On(PendingUnit& u, const std::vector<std::string>& w, std::string& why) {
    int64_t event;
    if (w[1] == "created" || w[1] == "clicked") event = form::kCreatedOrClicked;
    else if (w[1] == "changed") event = form::kChanged;
    else if (w[1] == "destroyed") event = form::kDestroyed;
    else if (!NumberAt(w, 1, event, why)) return false;
    const auto offset = readFiles_ ? routines_(w[2]) : std::optional<uint32_t>(0);
    if (!offset) { why = "no routine named " + w[2] + " in the application code"; return false; }
    u.unit.bindings.push_back({static_cast<int32_t>(event), static_cast<int32_t>(*offset)});
    return true;
  }

  // The lines every kind of unit takes, besides `symbol`.
  struct UnitLine {
    const char* key;
    size_t arity;
    bool (Parser::*read)(PendingUnit&, const std::vector<std::string>&, std::string&);
  };
  static constexpr UnitLine kUnitLines[] = {
      {"rect", 4, &Parser::Rect}, {"parent", 1, &Parser::Parent}, {"hidden", 0, &Parser::Hidden},
      {"tab", 0, &Parser::Tab},   {"notab", 0, &Parser::NoTab},   {"on", 2, &Parser::On},
  };

  // A property of one kind of unit: the key, the kind of unit it applies to,
  // the kind and number of its values, and where each value goes.
  enum class ValueKind { Number, Text, File };
  struct Property {
    const char* key;
    uint32_t unitType;
    ValueKind kind;
    size_t arity;
    uint32_t* (*number)(PendingUnit&) = nullptr;
    std::string* (*text)(PendingUnit&) = nullptr;
    std::vector<uint8_t>* (*file)(PendingUnit&, size_t value) = nullptr;
  };
  static Property NumberProperty(const char* key, uint32_t unitType, uint32_t* (*field)(PendingUnit&)) {
    return {key, unitType, ValueKind::Number, 1, field};
  }
  static Property TextProperty(const char* key, uint32_t unitType, std::string* (*field)(PendingUnit&)) {
    return {key, unitType, ValueKind::Text, 1, nullptr, field};
  }
  static Property FileProperty(const char* key, uint32_t unitType, size_t arity,
                               std::vector<uint8_t>* (*field)(PendingUnit&, size_t)) {
    return {key, unitType, ValueKind::File, arity, nullptr, nullptr, field};
  }
  using U = PendingUnit;
  inline static const Property kProperties[] = {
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
                     std::vector<uint8_t>* files[] = {&u.pictureButton.normal, &u.pictureButton.hover,
                                                      &u.pictureButton.pressed};
                     return files[value];
                   }),
      TextProperty("caption", form::kHyperlink, [](U& u) { return &u.hyperlink.caption; }),
      TextProperty("target", form::kHyperlink, [](U& u) { return &u.hyperlink.target; }),
      TextProperty("address", form::kWebPageView, [](U& u) { return &u.webView.address; }),
      NumberProperty("interval", form::kTimer, [](U& u) { return &u.timer.interval; }),
  };

  // A line of kProperties: the key must name a property of the unit's kind.
  bool SetProperty(PendingUnit& u, const std::vector<std::string>& w, std::string& why) {
    const std::string& key = w[0];
    const Property* known = nullptr;
    for (const Property& property : kProperties) {
      if (key != property.key) continue;
      known = &property;
      if (property.unitType == u.unit.type) break;
    }
    if (known == nullptr) { why = "unknown attribute " + key; return false; }
    if (known->unitType != u.unit.type) { why = key + " does not apply to this kind of unit"; return false; }
    if (!Arity(w, known->arity, why)) return false;
    switch (known->kind) {
      case ValueKind::Number: {
        int64_t value;
        if (!Numbers(w, {&value, 1}, why)) return false;
        *known->number(u) = static_cast<uint32_t>(value);
        return true;
      }
      case ValueKind::Text: return Text(w[1], *known->text(u), why);
      case ValueKind::File:
        for (size_t i = 0; i < known->arity; ++i) {
          if (!File(w[i + 1], *known->file(u, i), why)) return false;
        }
        return true;
    }
    return false;
  }

  // `symbol CONSTANT TYPE` on a window, `symbol FIELD` on a control.
  bool Symbol(PendingWindow& window, const PendingUnit& u, const std::vector<std::string>& w, int line,
              std::string& why) {
    WindowSymbol& symbol = window.symbol;
    const std::string where = Where(path_, line);
    if (u.unit.type == form::kWindow) {
      if (w.size() != 3 || !IsIdentifier(w[1]) || !IsIdentifier(w[2])) { why = "symbol CONSTANT TYPE"; return false; }
      if (!symbol.constant.empty()) { why = "the window already has the symbol " + symbol.constant; return false; }
      std::vector<SymbolField> controls = std::move(symbol.fields);
      symbol = {w[1], w[2], where, {{"window", window.window.id, where}, {"windowUnit", u.unit.id, where}}};
      symbol.fields.insert(symbol.fields.end(), controls.begin(), controls.end());
      return true;
    }
    if (w.size() != 2 || !IsIdentifier(w[1])) { why = "symbol FIELD"; return false; }
    if (symbol.constant.empty()) { why = "symbol " + w[1] + " on a control of a window without a symbol"; return false; }
    for (const SymbolField& field : symbol.fields) {
      if (field.name == w[1]) { why = "symbol " + w[1] + " is also given at " + field.where; return false; }
    }
    symbol.fields.push_back({w[1], u.unit.id, where});
    return true;
  }

  static std::vector<uint8_t> Properties(const PendingUnit& u) {
    switch (u.unit.type) {
      case form::kWindow: return form::Encode(u.window);
      case form::kTransparentLabel: return form::Encode(u.transparentLabel);
      case form::kPushButton: return form::Encode(u.pushButton);
      case form::kRadioBox: return form::Encode(u.radio);
      case form::kEditBox: return form::Encode(u.edit);
      case form::kPictureBox: return form::Encode(u.picture);
      case form::kPictureButton: return form::Encode(u.pictureButton);
      case form::kHyperlink: return form::Encode(u.hyperlink);
      case form::kWebPageView: return form::Encode(u.webView);
      case form::kTimer: return form::Encode(u.timer);
      default: return {};  // group boxes, labels, progress bars: library defaults
    }
  }

  bool FinishWindow(PendingWindow& pending, std::string& error) {
    std::map<std::string, uint32_t> byName;
    for (const PendingUnit& u : pending.units) byName[u.unit.name] = u.unit.id;
    for (PendingUnit& u : pending.units) {
      if (u.parentName.empty()) continue;
      const auto named = byName.find(u.parentName);
      int64_t id = 0;
      std::string gbkName;
      if (Utf8ToGbk(u.parentName, gbkName) && byName.count(gbkName)) id = byName[gbkName];
      else if (named != byName.end()) id = named->second;
      else if (!Number(u.parentName, id)) return Fail(u.path, u.line, "no parent named " + u.parentName, error);
      const bool exists = std::any_of(pending.units.begin() + 1, pending.units.end(),
                                      [&](const PendingUnit& p) { return p.unit.id == id && &p != &u; });
      if (!exists) return Fail(u.path, u.line, "parent " + u.parentName + " is not a control of this window", error);
      u.unit.parent = static_cast<uint32_t>(id);
    }
    for (PendingUnit& u : pending.units) {
      u.unit.properties = Properties(u);
      if (u.unit.parent == 0) continue;
      for (PendingUnit& p : pending.units) {
        if (p.unit.id == u.unit.parent) p.unit.children.push_back(u.unit.id);
      }
    }
    for (PendingUnit& u : pending.units) pending.window.units.push_back(std::move(u.unit));
    return true;
  }

  const std::vector<std::string>& folders_;
  const RoutineLookup& routines_;
  const bool readFiles_;
  std::string sourceFolder_;
  std::string path_;
  std::map<std::string, std::string> values_;
  std::map<std::string, std::string> valueWhere_;
  std::vector<std::string> valueOrder_;
  std::vector<PendingWindow> windows_;
};

}  // namespace

bool Utf8ToGbk(const std::string& utf8, std::string& gbk) {
  iconv_t cd = iconv_open("GBK", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in = utf8;
  std::string out(in.size() * 2 + 4, '\0');
  char* inPtr = in.data();
  size_t inLeft = in.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  const size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (result == static_cast<size_t>(-1) || inLeft != 0) return false;
  out.resize(out.size() - outLeft);
  gbk = std::move(out);
  return true;
}

namespace {

// Every source's `set` values first, then every source's lines.
bool ReadSources(Parser& parser, const std::vector<FormSource>& sources, std::string& error) {
  for (const FormSource& source : sources) {
    if (!parser.CollectValues(source, error)) return false;
  }
  for (const FormSource& source : sources) {
    if (!parser.ParseSource(source, error)) return false;
  }
  return true;
}

}  // namespace

base::Result<form::Form> ParseForms(const std::vector<FormSource>& sources,
                                     const std::vector<std::string>& searchFolders, const RoutineLookup& routines) {
  Parser parser(searchFolders, routines, true);
  form::Form form;
  std::string error;
  if (!ReadSources(parser, sources, error) || !parser.Finish(form, error)) {
    return base::Result<form::Form>::Fail(error, 0);
  }
  return base::Result<form::Form>::Ok(std::move(form));
}

base::Result<FormSymbols> ReadFormSymbols(const std::vector<FormSource>& sources) {
  const std::vector<std::string> noFolders;
  const RoutineLookup noRoutines = [](const std::string&) { return std::optional<uint32_t>(0); };
  Parser parser(noFolders, noRoutines, false);
  FormSymbols symbols;
  std::string error;
  if (!ReadSources(parser, sources, error) || !parser.Symbols(symbols, error)) {
    return base::Result<FormSymbols>::Fail(error, 0);
  }
  return base::Result<FormSymbols>::Ok(std::move(symbols));
}

}  // namespace velmora::builder
