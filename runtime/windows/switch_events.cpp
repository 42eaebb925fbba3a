#include "runtime/windows/switch_events.h"

#include "platform/properties.h"

namespace velmora::runtime::win {

HANDLE SwitchEvents::OffEvent(uint32_t windowId, uint32_t unitId) {
  if (store_.Kind(windowId, unitId, kPropertyOnOff) != PropertyKind::kNumber) return nullptr;
  HANDLE event = nullptr;
  {
    std::lock_guard lock(mutex_);
    win32::OwnedHandle& slot = events_[{windowId, unitId}];
    if (!slot) slot.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    event = slot.get();
    if (!event) events_.erase({windowId, unitId});
  }
  // Outside the lock: the store calls back into OnOffIs under its own lock,
  // the order every write takes. A write racing this one leaves the event
  // right too, since both happen under the store's lock.
  if (event) store_.Announce(windowId, unitId);
  return event;
}

void SwitchEvents::OnOffIs(uint32_t windowId, uint32_t unitId, int32_t value) {
  std::lock_guard lock(mutex_);
  const auto found = events_.find({windowId, unitId});
  if (found == events_.end()) return;
  if (value == 1) {
    ResetEvent(found->second.get());
  } else {
    SetEvent(found->second.get());
  }
}

}  // namespace velmora::runtime::win
