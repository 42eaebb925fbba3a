/*
 * Acts on a toggle through the slots and picture set that FactsOf gives it. SetSwitch writes the
 * on/off property of the toggle's switch. StartToggleWorker and StopToggleWorkers reach a window's
 * slot atomics through WorkerSlot and use the start or stop call that matches facts.workers.
 * DeletePicturesUnlessOtherWindowUses removes a picture set only while the other window's toggle
 * is off.
 */
#include "workers/toggle_facts.h"

#include "contract/properties.h"
#include "workers/pictures.h"
#include "workers/worker_threads.h"

namespace velmora {

// Writes 1 or 0 to the on/off property of the toggle's switch in the window.
void SetSwitch(const ModeWindow& window, Toggle toggle, bool on) {
  rt::WriteProperty(window.ids.window, SwitchOf(window, toggle), kPropertyOnOff, on ? 1 : 0);
}

namespace {

// The window's atomic of slot `slot`; null for a number that is no slot. A
// switch, not a table of the slots' addresses: see toggle_facts.h.
std::atomic<int32_t>* WorkerSlot(const ModeWindow& window, uint8_t slot) {
  // Named slots come first. A slot in the key-repeat range maps by position, so
  // kFirstKeyRepeatSlot + 2 gives keyWorkers[2].
  ModeState& state = window.state;
  switch (slot) {
    case kArrowPlaySlot: return &state.arrowPlayThread;
    case kBeatKeySlot: return &state.beatKeyThread;
    case kHoldWatcherSlot: return &state.holdWatcherThread;
    case kAutoStartSlot: return &state.autoStartThread;
  }
  if (slot >= kFirstKeyRepeatSlot && slot < kFirstKeyRepeatSlot + kKeyWorkerCount) {
    return &state.keyWorkers[slot - kFirstKeyRepeatSlot];
  }
  return nullptr;
}

// Half-open: from firstSlot up to but not including firstSlot + slotCount.
bool IsSlotOf(const ToggleFacts& facts, uint8_t slot) {
  return slot >= facts.firstSlot && slot < facts.firstSlot + facts.slotCount;
}

}  // namespace

void StartToggleWorker(const ModeWindow& window, Toggle toggle, uint8_t slot, rt::ThreadRoutine routine,
                       int32_t argument) {
  const ToggleFacts facts = FactsOf(toggle);
  std::atomic<int32_t>* handle = WorkerSlot(window, slot);
  // A slot outside the toggle's range, or an unknown one, starts nothing and reports nothing.
  if (!IsSlotOf(facts, slot) || handle == nullptr) return;
  if (facts.workers == WorkerKind::Own) {
    StartWorker(routine, argument, *handle);
  } else {
    StartLibraryWorker(routine, argument, *handle);
  }
}

bool StopToggleWorkers(const ModeWindow& window, Toggle toggle, int32_t waitMs) {
  const ToggleFacts facts = FactsOf(toggle);
  bool free = true, started = false;
  uint32_t start = 0;
  for (uint8_t slot = facts.firstSlot; slot < facts.firstSlot + facts.slotCount; ++slot) {
    std::atomic<int32_t>& handle = *WorkerSlot(window, slot);  // never null: FactsCoverEverySlot
    // A zero handle means no worker in that slot; it is skipped and uses none of the bound.
    if (handle.load() == 0) continue;
    // What is left of the bound (the tick count's wrap cancels out).
    const auto now = static_cast<uint32_t>(rt::Core(kCoreTickCount));
    // The clock starts at the first occupied slot. With waitMs 1000 and 300 ms spent, the next
    // stop gets 700; once past the bound, each gets 0.
    if (!started) {
      start = now;
      started = true;
    }
    const auto spent = static_cast<int32_t>(now - start);
    const int32_t left = spent >= waitMs ? 0 : waitMs - spent;
    // The call comes before && free, so every slot is stopped even after one has failed.
    free = (facts.workers == WorkerKind::Own ? StopWorker(handle, left) : StopLibraryWorker(handle, left)) && free;
  }
  return free;
}

void DeletePicturesUnlessOtherWindowUses(const ModeWindow& window, Toggle toggle) {
  const PictureSet pictures = FactsOf(toggle).pictures;
  if (pictures == PictureSet::None) return;
  const ModeWindow other = WindowOf(window.mode == Mode::Home ? Mode::Cafe : Mode::Home);
  // A picture set still needed by the other window's toggle is left in place.
  if (IsOn(other, toggle)) return;
  switch (pictures) {
    case PictureSet::Arrows: DeleteArrowPictures(); break;
    case PictureSet::Lobby: DeleteLobbyPictures(); break;
    case PictureSet::None: break;
  }
}

}  // namespace velmora
