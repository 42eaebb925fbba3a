// What starting and stopping need to know of each toggle's workers, written
// once: the slots its threads are kept in, which thread library makes them,
// and the pictures its loops search for. Both the toggles (toggles.cpp) and
// program end (stop_workers.cpp) act from these facts.
//
// The facts are plain numbers, not pointers: application code keeps no
// address in constant data (the builder refuses one, since the x86_64 image
// has no data fixups), so a slot is a number that a switch turns into the
// window's atomic (toggle_facts.cpp), and each thread routine is named in
// code.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/runtime.h"
#include "state/mode_window.h"
#include "workers/worker_threads.h"

namespace velmora {

// The thread slots of a window's state (ModeState), numbered.
enum WorkerSlotNumber : uint8_t {
  kArrowPlaySlot = 0,
  kBeatKeySlot = 1,
  kFirstKeyRepeatSlot = 2,  // kKeyWorkerCount slots, in the order of keyWorkers
  kHoldWatcherSlot = kFirstKeyRepeatSlot + kKeyWorkerCount,
  kAutoStartSlot,
  kWorkerSlotCount,
};

// Which routines make and stop a worker (worker_threads.h).
enum class WorkerKind : uint8_t {
  Own,      // StartWorker / StopWorker: CreateThread
  Library,  // StartLibraryWorker / StopLibraryWorker: the runtime's thread library
};

// The pictures a toggle writes when it goes on. Both windows search the same
// files, so a window's stop deletes them only while the other window's same
// toggle is off.
enum class PictureSet : uint8_t { None, Arrows, Lobby };

struct ToggleFacts {
  uint8_t firstSlot;  // its workers' slots: firstSlot to firstSlot + slotCount - 1
  uint8_t slotCount;
  WorkerKind workers;
  PictureSet pictures;
};

// In the order of Toggle (kToggles).
inline constexpr ToggleFacts kToggleFacts[] = {
    {kArrowPlaySlot, 2, WorkerKind::Own, PictureSet::Arrows},  // arrow play, and the beat key with "自动打P"
    {kFirstKeyRepeatSlot, kKeyWorkerCount, WorkerKind::Library, PictureSet::None},  // one worker per key
    {kHoldWatcherSlot, 2, WorkerKind::Library, PictureSet::Lobby},  // hold watcher, ready/start
};
inline constexpr const ToggleFacts& FactsOf(Toggle toggle) { return kToggleFacts[static_cast<uint8_t>(toggle)]; }

// One row a toggle, and the rows' slots, one after the other, are every
// slot once: a toggle or slot added without its facts does not compile.
constexpr bool FactsCoverEverySlot() {
  if (sizeof kToggleFacts / sizeof kToggleFacts[0] != sizeof kToggles / sizeof kToggles[0]) return false;
  int next = 0;
  for (const Toggle toggle : kToggles) {
    if (FactsOf(toggle).firstSlot != next) return false;
    next += FactsOf(toggle).slotCount;
  }
  return next == kWorkerSlotCount;
}
static_assert(FactsCoverEverySlot(), "kToggleFacts must give each toggle its row and each slot one toggle");

void SetSwitch(const ModeWindow& window, Toggle toggle, bool on);

// Starts `routine` in slot `slot` with the toggle's thread kind. A slot that
// is not one of the toggle's is refused: nothing starts.
void StartToggleWorker(const ModeWindow& window, Toggle toggle, uint8_t slot, rt::ThreadRoutine routine,
                       int32_t argument);

// Waits for every worker of the toggle to leave, `waitMs` at most for all of
// them together, and frees its slots. True when all slots are free; a slot
// whose worker still runs is kept.
bool StopToggleWorkers(const ModeWindow& window, Toggle toggle, int32_t waitMs = kStopWaitMs);

// Deletes the toggle's pictures unless the other window's same toggle is on.
void DeletePicturesUnlessOtherWindowUses(const ModeWindow& window, Toggle toggle);

}  // namespace velmora
