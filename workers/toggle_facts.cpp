#include "workers/toggle_facts.h"

#include "contract/properties.h"
#include "workers/pictures.h"
#include "workers/worker_threads.h"

namespace velmora {

uint32_t SwitchOf(const ModeWindow& window, Toggle toggle) {
  switch (toggle) {
    case Toggle::ArrowPlay: return window.ids.arrowPlayToggle;
    case Toggle::KeyRepeat: return window.ids.keyRepeatToggle;
    case Toggle::AutoStart: return window.ids.autoStartToggle;
  }
  return 0;
}

bool IsOn(const ModeWindow& window, Toggle toggle) { return SwitchOn(window, SwitchOf(window, toggle)); }

void SetSwitch(const ModeWindow& window, Toggle toggle, bool on) {
  rt::WriteProperty(window.ids.window, SwitchOf(window, toggle), kPropertyOnOff, on ? 1 : 0);
}

// A switch, not a table of the slots' addresses: see toggle_facts.h.
std::atomic<int32_t>& WorkerSlot(const ModeWindow& window, uint8_t slot) {
  ModeState& state = window.state;
  switch (slot) {
    case kArrowPlaySlot: return state.arrowPlayThread;
    case kBeatKeySlot: return state.beatKeyThread;
    case kHoldWatcherSlot: return state.holdWatcherThread;
    case kAutoStartSlot: return state.autoStartThread;
    default: return state.keyWorkers[slot - kFirstKeyRepeatSlot];
  }
}

void StartToggleWorker(Toggle toggle, rt::ThreadRoutine routine, int32_t argument, std::atomic<int32_t>& slot) {
  if (FactsOf(toggle).workers == WorkerKind::Own) {
    StartWorker(routine, argument, slot);
  } else {
    StartLibraryWorker(routine, argument, slot);
  }
}

bool StopToggleWorkers(const ModeWindow& window, Toggle toggle) {
  const ToggleFacts facts = FactsOf(toggle);
  bool free = true;
  for (uint8_t slot = facts.firstSlot; slot < facts.firstSlot + facts.slotCount; ++slot) {
    std::atomic<int32_t>& handle = WorkerSlot(window, slot);
    free = (facts.workers == WorkerKind::Own ? StopWorker(handle) : StopLibraryWorker(handle)) && free;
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
