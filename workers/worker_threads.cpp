/*
 * Starts and stops workers kept as 32-bit handles in atomic slots, using CreateThread for own
 * workers and the runtime's thread library for library workers. Each start first runs the matching
 * stop on its slot and gives up if the old thread has not ended. Each stop waits through the
 * library's wait call, releases the handle and only then zeroes the slot.
 */
#include "workers/worker_threads.h"

namespace velmora {
namespace {

// Handles travel as 32 bits and are sign-extended back (they fit in 32 bits
// on 64-bit Windows too).
intptr_t HandleOf(int32_t slotValue) { return static_cast<intptr_t>(slotValue); }

bool WaitForEnd(int32_t handle, int32_t waitMs) {
  return rt::Library(kLibraryThreads, kThreadWait, rt::IntArg(handle), rt::IntArg(waitMs)) != 0;
}

}  // namespace

int32_t StartWorker(rt::ThreadRoutine routine, int32_t argument, std::atomic<int32_t>& slot) {
  if (!StopWorker(slot)) return 0;
  uint32_t threadId = 0;
  const intptr_t handle = rt::Dll(kDllCreateThread, 0, 0, routine, static_cast<intptr_t>(argument), 0, &threadId);
  // The handle is stored even when creation failed, so a zero handle leaves the slot empty.
  slot.store(static_cast<int32_t>(handle));
  return handle != 0 ? static_cast<int32_t>(threadId) : 0;
}

bool StopWorker(std::atomic<int32_t>& slot, int32_t waitMs) {
  const int32_t handle = slot.load();
  if (handle == 0) return true;
  if (!WaitForEnd(handle, waitMs)) return false;
  rt::Dll(kDllCloseHandle, HandleOf(handle));
  slot.store(0);
  return true;
}

void StartLibraryWorker(rt::ThreadRoutine routine, int32_t argument, std::atomic<int32_t>& slot) {
  if (!StopLibraryWorker(slot)) return;
  int32_t handle = 0;
  rt::Library(kLibraryThreads, kThreadStart, rt::RoutineArg(routine), rt::IntArg(argument), rt::PointerArg(&handle, kArgInt));
  slot.store(handle);
}

bool StopLibraryWorker(std::atomic<int32_t>& slot, int32_t waitMs) {
  const int32_t handle = slot.load();
  if (handle == 0) return true;
  if (!WaitForEnd(handle, waitMs)) return false;
  rt::Library(kLibraryThreads, kThreadEnd, rt::IntArg(handle));
  slot.store(0);
  return true;
}

}  // namespace velmora
