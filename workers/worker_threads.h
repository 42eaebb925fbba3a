// Starting and stopping worker threads. Workers are never terminated from
// outside: the caller first turns the worker's run switch off, then a stop
// waits (bounded) for the worker to leave at its next check, closes the
// handle and clears the slot, so a later stop never reaches another thread.
// A worker that has not left within the bound keeps its slot: the slot is
// reused only once its thread is known to have ended, and a start refuses
// to run beside it.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/runtime.h"

namespace velmora {

// How long a stop waits for a worker whose switch is off. Every wait of a
// loop wakes when its switch turns off, so a worker leaves within one key
// press or one screen search; the bound only keeps a hung worker from
// holding up the toggles for good.
inline constexpr int32_t kStopWaitMs = 5000;

// Arrow play and beat key: CreateThread, the handle in `slot`. A handle
// still in the slot is stopped first; when that thread has not ended no
// thread is made. Returns the thread id (0 when no thread was made).
int32_t StartWorker(rt::ThreadRoutine routine, int32_t argument, std::atomic<int32_t>& slot);
// Waits for the worker in `slot` to end, then closes its handle and clears
// the slot; nothing when the slot is empty. True when the slot is free
// afterwards; false (handle and slot kept) when the worker is still running.
// `waitMs` bounds the wait (program end gives less than a toggle).
bool StopWorker(std::atomic<int32_t>& slot, int32_t waitMs = kStopWaitMs);

// Key repeat, hold watcher and ready/start: the runtime's thread library,
// with the same rules.
void StartLibraryWorker(rt::ThreadRoutine routine, int32_t argument, std::atomic<int32_t>& slot);
bool StopLibraryWorker(std::atomic<int32_t>& slot, int32_t waitMs = kStopWaitMs);

}  // namespace velmora
