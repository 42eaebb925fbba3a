/*
 * Keeps each control property's value in tables indexed [window][unit] behind one mutex. Init
 * copies the initial values out of the form descriptions, and Reset restores one window's values.
 * Every getter and setter finds its unit through Find, which also uses KindOf to check that the
 * property has the kind asked for. The numbers of visible, on/off, selected and window-state
 * properties live in Values.number or Values.visible, and text lives in Values.text. Writes to
 * on/off and resets tell the listener while the lock is held, so what a listener keeps moves in
 * step with the store.
 */
#include "runtime/windows/property_store.h"

namespace velmora::runtime::win {

// Visible is a number for every unit type except the window unit and timers. Apart from visible,
// each unit type has at most one property; for example, a radio box gives kNumber for
// kPropertySelected and kNone for kPropertyText.
PropertyKind KindOf(uint32_t unitType, int32_t property) {
  if (property == kPropertyVisible) {
    const bool hasWindow = unitType != form::kWindow && unitType != form::kTimer;
    return hasWindow ? PropertyKind::kNumber : PropertyKind::kNone;
  }
  switch (unitType) {
    case form::kEditBox:
    case form::kTransparentLabel:
      return property == kPropertyText ? PropertyKind::kText : PropertyKind::kNone;
    case form::kPictureButton:
      return property == kPropertyOnOff ? PropertyKind::kNumber : PropertyKind::kNone;
    case form::kRadioBox:
    case form::kWindow:
      return property == kPropertySelected ? PropertyKind::kNumber : PropertyKind::kNone;
    default:
      return PropertyKind::kNone;
  }
}

// Builds the tables without holding the lock and then publishes them under it. When a Read call
// yields nothing, the unit keeps the Values defaults: number 0 and empty text.
void PropertyStore::Init(const form::Form* form) {
  std::vector<std::vector<Values>> initial;
  for (const form::Window& window : form->windows) {
    std::vector<Values>& units = initial.emplace_back(window.units.size());
    for (size_t i = 0; i < window.units.size(); ++i) {
      const form::Unit& unit = window.units[i];
      units[i].visible = (unit.flags & form::kVisible) != 0;
      // A block too short for its fields takes the library's defaults.
      if (unit.type == form::kEditBox) {
        if (auto edit = form::ReadEditBox(unit.properties)) units[i].text = edit->text;
      } else if (unit.type == form::kTransparentLabel) {
        if (auto label = form::ReadTransparentLabel(unit.properties)) units[i].text = label->text;
      } else if (unit.type == form::kRadioBox) {
        if (auto radio = form::ReadRadioBox(unit.properties)) units[i].number = radio->selected != 0;
      }
    }
  }
  std::lock_guard lock(mutex_);
  form_ = form;
  // current_ takes a copy, and initial_ takes the moved original, because Reset restores windows
  // from initial_.
  current_ = initial;
  initial_ = std::move(initial);
}

// Only windows whose id matches are restored. After that, each unit whose on/off property is a
// number has its initial value announced, so a listener such as SwitchEvents drops the value left
// over from the window's previous opening.
void PropertyStore::Reset(uint32_t windowId) {
  std::lock_guard lock(mutex_);
  if (form_ == nullptr) return;
  for (size_t w = 0; w < form_->windows.size(); ++w) {
    if (form_->windows[w].id != windowId) continue;
    current_[w] = initial_[w];
    if (listener_ == nullptr) continue;
    for (size_t u = 0; u < current_[w].size(); ++u) {
      const form::Unit& unit = form_->windows[w].units[u];
      if (KindOf(unit.type, kPropertyOnOff) == PropertyKind::kNumber) {
        listener_->OnOffIs(windowId, unit.id, current_[w][u].number);
      }
    }
  }
}

// The caller must hold mutex_. The search stops at the first window with a matching id, so a unit
// missing from that window yields nullopt. A unit that is found but whose KindOf differs from
// `kind` also yields nullopt, which is how Kind probes one kind at a time.
std::optional<PropertyStore::Slot> PropertyStore::Find(uint32_t windowId, uint32_t unitId, int32_t property,
                                                       PropertyKind kind) const {
  if (form_ == nullptr) return std::nullopt;
  for (size_t w = 0; w < form_->windows.size(); ++w) {
    const form::Window& window = form_->windows[w];
    if (window.id != windowId) continue;
    for (size_t u = 0; u < window.units.size(); ++u) {
      if (window.units[u].id == unitId) {
        if (KindOf(window.units[u].type, property) != kind) return std::nullopt;
        return Slot{w, u};
      }
    }
    return std::nullopt;
  }
  return std::nullopt;
}

// KindOf gives each unit and property at most one kind, so at most one of the two probes can
// succeed.
PropertyKind PropertyStore::Kind(uint32_t windowId, uint32_t unitId, int32_t property) const {
  std::lock_guard lock(mutex_);
  if (Find(windowId, unitId, property, PropertyKind::kNumber)) return PropertyKind::kNumber;
  if (Find(windowId, unitId, property, PropertyKind::kText)) return PropertyKind::kText;
  return PropertyKind::kNone;
}

std::optional<int32_t> PropertyStore::Number(uint32_t windowId, uint32_t unitId, int32_t property) const {
  std::lock_guard lock(mutex_);
  auto slot = Find(windowId, unitId, property, PropertyKind::kNumber);
  if (!slot) return std::nullopt;
  const Values& values = current_[slot->window][slot->unit];
  // Visible is stored apart from number, so a radio box's selected value and its visibility do not
  // overwrite each other.
  return property == kPropertyVisible ? values.visible : values.number;
}

std::optional<std::string> PropertyStore::Text(uint32_t windowId, uint32_t unitId, int32_t property) const {
  std::lock_guard lock(mutex_);
  auto slot = Find(windowId, unitId, property, PropertyKind::kText);
  if (!slot) return std::nullopt;
  return current_[slot->window][slot->unit].text;
}

bool PropertyStore::SetNumber(uint32_t windowId, uint32_t unitId, int32_t property, int32_t value) {
  std::lock_guard lock(mutex_);
  auto slot = Find(windowId, unitId, property, PropertyKind::kNumber);
  if (!slot) return false;
  const form::Window& window = form_->windows[slot->window];
  const form::Unit& unit = window.units[slot->unit];
  std::vector<Values>& values = current_[slot->window];
  if (property == kPropertyVisible) {
    values[slot->unit].visible = value != 0;
    return true;
  }
  // The window's own selected property holds its state as given, for example kWindowMaximised from
  // WM_SIZE, rather than 0 or 1.
  if (unit.type == form::kWindow) {
    values[slot->unit].number = value;
    return true;
  }
  // Only a nonzero write clears the group, and the loop clears the target too; the next line sets
  // it again. Example: writing 7 to radio box B with parent 5 zeroes every radio box with parent
  // 5, then stores 1 in B. Writing 0 clears only B.
  if (unit.type == form::kRadioBox && value != 0) {
    for (size_t u = 0; u < window.units.size(); ++u) {
      if (window.units[u].type == form::kRadioBox && window.units[u].parent == unit.parent) values[u].number = 0;
    }
  }
  values[slot->unit].number = value != 0;
  // The listener is told after the new value is stored and before the lock is released, so its
  // event never shows a value older than what a reader sees.
  if (property == kPropertyOnOff && listener_ != nullptr) listener_->OnOffIs(windowId, unitId, values[slot->unit].number);
  return true;
}

bool PropertyStore::SetText(uint32_t windowId, uint32_t unitId, int32_t property, std::string_view text) {
  std::lock_guard lock(mutex_);
  auto slot = Find(windowId, unitId, property, PropertyKind::kText);
  if (!slot) return false;
  current_[slot->window][slot->unit].text.assign(text);
  return true;
}

void PropertyStore::Listen(OnOffListener* listener) {
  std::lock_guard lock(mutex_);
  listener_ = listener;
}

// SwitchEvents calls this right after making an event, which brings the new event in line with the
// stored value.
bool PropertyStore::Announce(uint32_t windowId, uint32_t unitId) const {
  std::lock_guard lock(mutex_);
  auto slot = Find(windowId, unitId, kPropertyOnOff, PropertyKind::kNumber);
  if (!slot) return false;
  if (listener_ != nullptr) listener_->OnOffIs(windowId, unitId, current_[slot->window][slot->unit].number);
  return true;
}

}  // namespace velmora::runtime::win
