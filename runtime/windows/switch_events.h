// One manual-reset event per picture button that a worker waits on: set while
// the button's on/off property reads anything but on, so a wait that must end
// when its switch goes off blocks on the event instead of reading the switch
// again and again (every read is a wake-up, and under Wine a server call).
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

#include "runtime/windows/property_store.h"
#include "win32/handles.h"

namespace velmora::runtime::win {

class SwitchEvents : public OnOffListener {
 public:
  explicit SwitchEvents(const PropertyStore& store) : store_(store) {}

  // Any thread. The unit's event, made on first use and kept until the
  // program ends (callers never close it); null when the unit has no on/off
  // property or the system refuses an event.
  HANDLE OffEvent(uint32_t windowId, uint32_t unitId);

  void OnOffIs(uint32_t windowId, uint32_t unitId, int32_t value) override;

 private:
  const PropertyStore& store_;
  std::mutex mutex_;
  std::map<std::pair<uint32_t, uint32_t>, win32::OwnedHandle> events_;
};

}  // namespace velmora::runtime::win
