#include "workers/toggle_facts.h"

#include "contract/properties.h"
#include "workers/pictures.h"
#include "workers/worker_threads.h"

namespace velmora {

void SetSwitch(const ModeWindow& window, Toggle toggle, bool on) {
  rt::WriteProperty(window.ids.window, SwitchOf(window, toggle), kPropertyOnOff, on ? 1 : 0);
}

namespace {

// The window's atomic of slot `slot`; null for a number that is no slot. A
// switch, not a table of the slots' addresses: see toggle_facts.h.
std::atomic<int32_t>* WorkerSlot(const ModeWindow& window, uint8_t slot) {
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

bool IsSlotOf(const ToggleFacts& facts, uint8_t slot) {
  return slot >= facts.firstSlot && slot < facts.firstSlot + facts.slotCount;
}

}  // namespace

void StartToggleWorker(const ModeWindow& window, Toggle toggle, uint8_t slot, rt::ThreadRoutine routine,
                       int32_t argument) {
  const ToggleFacts facts = FactsOf(toggle);
  std::atomic<int32_t>* handle = WorkerSlot(window, slot);
  if (!IsSlotOf(facts, slot) || handle == nullptr) return;
  if (facts.workers == WorkerKind::Own) {
    StartWorker(routine, argument, *handle);
  } else {
    StartLibraryWorker(routine, argument, *handle);
  }
}

bool StopToggleWorkers(const ModeWindow& window, Toggle toggle) {
  const ToggleFacts facts = FactsOf(toggle);
  bool free = true;
  for (uint8_t slot = facts.firstSlot; slot < facts.firstSlot + facts.slotCount; ++slot) {
    std::atomic<int32_t>* handle = WorkerSlot(window, slot);  // never null: FactsCoverEverySlot
    free = (facts.workers == WorkerKind::Own ? StopWorker(*handle) : StopLibraryWorker(*handle)) && free;
  }
  return free;
}

void DeletePicturesUnlessOtherWindowUses(const ModeWindow& window, Toggle toggle) {
  const PictureSet pictures = FactsOf(toggle).pictures;
  if (pictures == PictureSet::None) return;
  const ModeWindow other = WindowOf(window.mode == Mode::Home ? Mode::Cafe : Mode::Home);
  if (IsOn(other, toggle)) return;
  switch (pictures) {
    case PictureSet::Arrows: DeleteArrowPictures(); break;
    case PictureSet::Lobby: DeleteLobbyPictures(); break;
    case PictureSet::None: break;
  }
}

}  // namespace velmora
