/*
 * Turns the pending windows gathered from every source into the stored form, and separately
 * collects the window symbols and `set` values given to the application code. FinishForm orders
 * the windows by identifier. For each window it resolves every `parent` name to a control
 * identifier, fills each parent's child list, encodes each unit's property block and moves the
 * units into the window, in that order, since each step reads what the one before wrote.
 * FinishSymbols keeps the windows in the order given and only checks that symbol constants are
 * distinct.
 */
#include "tools/builder/form_finish.h"

#include <algorithm>
#include <map>

namespace velmora::builder {
namespace {

// Encodes only the typed property struct that matches the unit's type; every other kind gets an
// empty block.
std::vector<uint8_t> PropertyBlock(const PendingUnit& u) {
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

// The identifier a `parent` line names: a unit's name (its GBK form, as the
// unit stores it; of two units with one name, the later) or an identifier.
base::Result<int64_t> ParentId(const std::string& parentName, const std::map<std::string, uint32_t>& byName) {
  // The name is tried first, so a control named "12" wins over identifier 12; a name with no GBK
  // form falls through to the number.
  if (const auto gbk = Utf8ToGbk(parentName)) {
    if (const auto named = byName.find(*gbk); named != byName.end()) return base::Result<int64_t>::Ok(named->second);
  }
  if (auto number = ReadNumber(parentName)) return number;
  return base::Result<int64_t>::Fail("no parent named " + parentName, 0);
}

base::Status ResolveParents(PendingWindow& pending) {
  std::map<std::string, uint32_t> byName;
  for (const PendingUnit& u : pending.units) byName[u.unit.name] = u.unit.id;
  for (PendingUnit& u : pending.units) {
    if (u.parentName.empty()) continue;
    const auto id = ParentId(u.parentName, byName);
    if (!id) return base::Status::Fail(u.where + ": " + id.error.what, 0);
    // A parent is another control: the window's own unit is the parent a unit has when it names none.
    const bool isControl = std::any_of(pending.units.begin() + 1, pending.units.end(),
                                       [&](const PendingUnit& p) { return p.unit.id == *id && &p != &u; });
    // The search starts after units[0] and skips u itself, so naming the window's own unit, or the
    // unit itself, fails here.
    if (!isControl) {
      return base::Status::Fail(u.where + ": parent " + u.parentName + " is not a control of the window " + pending.name, 0);
    }
    u.unit.parent = static_cast<uint32_t>(*id);
  }
  return base::Status::Ok();
}

void ListChildren(PendingWindow& pending) {
  for (const PendingUnit& u : pending.units) {
    // Parent 0 means none. Every unit whose identifier equals the parent gets the child, so
    // children come in unit order: controls 5 and 7 both naming parent 3 give unit 3 the children
    // {5, 7}.
    if (u.unit.parent == 0) continue;
    for (PendingUnit& p : pending.units) {
      if (p.unit.id == u.unit.parent) p.unit.children.push_back(u.unit.id);
    }
  }
}

}  // namespace

base::Result<form::Form> FinishForm(std::vector<PendingWindow> windows) {
  using R = base::Result<form::Form>;
  // std::sort is not stable, so windows with equal identifiers end in no fixed order.
  std::sort(windows.begin(), windows.end(),
            [](const PendingWindow& a, const PendingWindow& b) { return a.window.id < b.window.id; });
  form::Form out;
  for (PendingWindow& pending : windows) {
    // The first window with a bad parent fails the whole form, and the windows already moved into
    // out are discarded.
    if (base::Status parents = ResolveParents(pending); !parents) return R::Fail(parents.error);
    ListChildren(pending);
    for (PendingUnit& u : pending.units) {
      // Encoding must come before the move below, which leaves u.unit moved-from.
      u.unit.properties = PropertyBlock(u);
      pending.window.units.push_back(std::move(u.unit));
    }
    out.windows.push_back(std::move(pending.window));
  }
  return R::Ok(std::move(out));
}

base::Result<FormSymbols> FinishSymbols(const std::vector<PendingWindow>& windows, const FormValues& values) {
  using R = base::Result<FormSymbols>;
  FormSymbols out;
  std::map<std::string, std::string> constants;  // constant -> where
  for (const PendingWindow& pending : windows) {
    const WindowSymbol& symbol = pending.symbol;
    if (symbol.constant.empty()) continue;
    // A repeated constant fails naming both lines: the second window's line first, then the line
    // of the window that took it earlier.
    const auto [known, added] = constants.emplace(symbol.constant, symbol.where);
    if (!added) {
      return R::Fail(symbol.where + ": " + symbol.constant + " is also the symbol of the window at " + known->second,
                     0);
    }
    out.windows.push_back(symbol);
  }
  // The values come in the order their names were first set.
  out.values = values.InOrder();
  return R::Ok(std::move(out));
}

}  // namespace velmora::builder
