#include "workers/worker_threads.h"

namespace velmora {
namespace {

// Handles travel as 32 bits and are sign-extended back (they fit in 32 bits
// on 64-bit Windows too).
intptr_t HandleOf(int32_t slotValue) { return static_cast<intptr_t>(slotValue); }

bool WaitForEnd(int32_t handle) {
  return rt::Library(kLibraryThreads, kThreadWait, rt::IntArg(handle), rt::IntArg(kStopWaitMs)) != 0;
}

}  // namespace

int32_t StartWorker(rt::ThreadRoutine routine, int32_t argument, std::atomic<int32_t>& slot) {
  StopWorker(slot);
  uint32_t threadId = 0;
  const intptr_t handle = rt::Dll(kDllCreateThread, 0, 0, routine, static_cast<intptr_t>(argument), 0, &threadId);
  slot.store(static_cast<int32_t>(handle));
  return handle != 0 ? static_cast<int32_t>(threadId) : 0;
}

bool StopWorker(std::atomic<int32_t>& slot) {
  const int32_t handle = slot.exchange(0);
  if (handle == 0) return true;
  const bool ended = WaitForEnd(handle);
  rt::Dll(kDllCloseHandle, HandleOf(handle));
  return ended;
}

void StartLibraryWorker(rt::ThreadRoutine routine, int32_t argument, std::atomic<int32_t>& slot) {
  StopLibraryWorker(slot);
  int32_t handle = 0;
  rt::Library(kLibraryThreads, kThreadStart, rt::RoutineArg(routine), rt::IntArg(argument), rt::PointerArg(&handle, kArgInt));
  slot.store(handle);
}

bool StopLibraryWorker(std::atomic<int32_t>& slot) {
  const int32_t handle = slot.exchange(0);
  if (handle == 0) return true;
  const bool ended = WaitForEnd(handle);
  rt::Library(kLibraryThreads, kThreadEnd, rt::IntArg(handle));
  return ended;
}

}  // namespace velmora
