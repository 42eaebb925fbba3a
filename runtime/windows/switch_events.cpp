#include "runtime/windows/switch_events.h"

#include "contract/properties.h"

namespace velmora::runtime::win {

HANDLE SwitchEvents::OffEvent(uint32_t windowId, uint32_t unitId) {
  // The kind never changes; it is asked outside this lock, which is always
  // taken after the store's.
  if (store_.Kind(windowId, unitId, kPropertyOnOff) != PropertyKind::kNumber) return nullptr;
  HANDLE made = nullptr;
  {
    std::lock_guard lock(mutex_);
    const auto found = events_.find({windowId, unitId});
    if (found != events_.end()) return found->second.get();
    made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (made == nullptr) return nullptr;
    events_.emplace(std::pair{windowId, unitId}, win32::OwnedHandle(made));
  }
  // Outside the lock: the store calls back into OnOffIs under its own lock,
  // the order every write takes. A write racing this one leaves the event
  // right too, since both tell the event under the store's lock; from here
  // on every write keeps it right.
  store_.Announce(windowId, unitId);
  return made;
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
