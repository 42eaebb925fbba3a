// What starting and stopping need to know of each toggle's workers, written
// once: the slots its threads are kept in, which thread library makes them,
// and the pictures its loops search for. Both the toggles (toggles.cpp) and
// program end (stop_workers.cpp) act from these facts.
//
// The facts are plain numbers, not pointers: application code keeps no
// address in constant data (the builder refuses one, since the x86_64 image
// has no data fixups), so a slot is a number that WorkerSlot turns into the
// window's atomic with a switch, and each thread routine is named in code.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/runtime.h"
#include "state/mode_window.h"
#include "workers/worker_threads.h"

namespace velmora {

enum class Toggle : uint8_t { ArrowPlay, KeyRepeat, AutoStart };  // F10, F11, F3
inline constexpr Toggle kToggles[] = {Toggle::ArrowPlay, Toggle::KeyRepeat, Toggle::AutoStart};

// The thread slots of a window's state (ModeState), numbered.
enum WorkerSlotNumber : uint8_t {
  kArrowPlaySlot = 0,
  kBeatKeySlot = 1,
  kFirstKeyRepeatSlot = 2,  // kKeyWorkerCount slots, in the order of keyWorkers
  kHoldWatcherSlot = kFirstKeyRepeatSlot + kKeyWorkerCount,
  kAutoStartSlot,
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

// In the order of Toggle.
inline constexpr ToggleFacts kToggleFacts[] = {
    {kArrowPlaySlot, 2, WorkerKind::Own, PictureSet::Arrows},  // arrow play, and the beat key with "自动打P"
    {kFirstKeyRepeatSlot, kKeyWorkerCount, WorkerKind::Library, PictureSet::None},  // one worker per key
    {kHoldWatcherSlot, 2, WorkerKind::Library, PictureSet::Lobby},  // hold watcher, ready/start
};
inline constexpr const ToggleFacts& FactsOf(Toggle toggle) { return kToggleFacts[static_cast<uint8_t>(toggle)]; }

// The window's picture button of the toggle, whose on/off property is the
// run switch of its workers.
uint32_t SwitchOf(const ModeWindow& window, Toggle toggle);
bool IsOn(const ModeWindow& window, Toggle toggle);
void SetSwitch(const ModeWindow& window, Toggle toggle, bool on);

std::atomic<int32_t>& WorkerSlot(const ModeWindow& window, uint8_t slot);

// Starts `routine` in the slot with the toggle's thread kind.
void StartToggleWorker(Toggle toggle, rt::ThreadRoutine routine, int32_t argument, std::atomic<int32_t>& slot);

// Waits for every worker of the toggle to leave, `waitMs` at most for all of
// them together, and frees its slots. True when all slots are free; a slot
// whose worker still runs is kept.
bool StopToggleWorkers(const ModeWindow& window, Toggle toggle, int32_t waitMs = kStopWaitMs);

// Deletes the toggle's pictures unless the other window's same toggle is on.
void DeletePicturesUnlessOtherWindowUses(const ModeWindow& window, Toggle toggle);

}  // namespace velmora
