// The current value of every control property the application reads or
// writes, kept apart from the controls so that any thread can read and write
// them without waiting for the user-interface thread. Values outlive the
// windows: a closed window's values stay readable until it is opened again,
// which resets them to the description's initial values.
//
// Portable: no Win32 here.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_image/form_segment.h"
#include "contract/properties.h"

namespace velmora::runtime::win {

enum class PropertyKind { kNone, kNumber, kText };

// Told of picture buttons' on/off values, always under the store's lock, so
// what a listener keeps never lags the value: at every write and reset, and
// for one unit on demand (PropertyStore::Announce).
class OnOffListener {
 public:
  virtual void OnOffIs(uint32_t windowId, uint32_t unitId, int32_t value) = 0;

 protected:
  ~OnOffListener() = default;
};

// What kind of value `property` is for a unit of `unitType`.
PropertyKind KindOf(uint32_t unitType, int32_t property);

class PropertyStore {
 public:
  // Takes the initial values from the descriptions. `form` must outlive the store.
  void Init(const form::Form* form);
  // Back to the window's initial values (at every creation of the window).
  void Reset(uint32_t windowId);

  // kNone for an unknown window or unit.
  PropertyKind Kind(uint32_t windowId, uint32_t unitId, int32_t property) const;

  // nullopt: unknown window, unit, or a property the unit does not have.
  std::optional<int32_t> Number(uint32_t windowId, uint32_t unitId, int32_t property) const;
  std::optional<std::string> Text(uint32_t windowId, uint32_t unitId, int32_t property) const;

  // False when the unit has no such property. Numbers of on/off, selected
  // and visible properties are kept as 0 or 1; selecting a radio box clears
  // the others of its group (the radio boxes with the same parent). Every
  // control with a window starts visible as its description's flag says.
  bool SetNumber(uint32_t windowId, uint32_t unitId, int32_t property, int32_t value);
  bool SetText(uint32_t windowId, uint32_t unitId, int32_t property, std::string_view text);

  // Before any thread writes; null: nobody listens.
  void Listen(OnOffListener* listener);
  // Tells the listener the unit's on/off value now; false when it has none.
  bool Announce(uint32_t windowId, uint32_t unitId) const;

 private:
  struct Values {
    int32_t number = 0;
    int32_t visible = 0;  // kPropertyVisible, 0 or 1
    std::string text;
  };
  struct Slot {
    size_t window = 0, unit = 0;
  };
  std::optional<Slot> Find(uint32_t windowId, uint32_t unitId, int32_t property, PropertyKind kind) const;

  const form::Form* form_ = nullptr;
  OnOffListener* listener_ = nullptr;
  mutable std::mutex mutex_;
  std::vector<std::vector<Values>> initial_;  // [window][unit], from the descriptions
  std::vector<std::vector<Values>> current_;
};

}  // namespace velmora::runtime::win
