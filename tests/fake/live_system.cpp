#include "tests/fake/live_system.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "contract/user_input_state.h"
#include "platform/win32_types.h"
#include "tests/fake/copy_under.h"
#include "tests/fake/sim_system.h"

namespace velmora::fake {
namespace {

using Clock = std::chrono::steady_clock;
// The one device context GetDC hands out; GetPixel answers only for it.
constexpr intptr_t kScreenDc = 0x5000;
// How long each GetPixel call sleeps, so a loop polling the screen lets real time pass instead of
// spinning.
constexpr auto kPixelReadTime = std::chrono::milliseconds(1);

// Reads a pointer-sized argument word as a pointer to T, the form in which the application passes
// addresses to operating-system functions.
template <class T>
T* As(intptr_t word) {
  return reinterpret_cast<T*>(word);
}

}  // namespace

LiveSystem::LiveSystem(Runtime& runtime) : runtime_(runtime) {
  // CreateThread: a[2] is the start routine, a[3] its argument and a[5] the optional out pointer
  // for the thread id.
  runtime.SetDll(kDllCreateThread, [this](std::span<const intptr_t> a) -> intptr_t {
    // Takes one of the failures ordered through failThreadStarts while any are left; a lost
    // compare-exchange reloads `left` and retries, so two concurrent starts never both consume the
    // last one.
    for (int left = failThreadStarts.load(); left > 0;) {
      if (failThreadStarts.compare_exchange_weak(left, left - 1)) return 0;
    }
    const intptr_t handle = StartThread(static_cast<uintptr_t>(a[2]), static_cast<uintptr_t>(a[3]));
    // The reported id is the handle plus one, e.g. handle 0x2000 gives id 0x2001.
    if (a[5]) *As<uint32_t>(a[5]) = static_cast<uint32_t>(handle + 1);
    return handle;
  });
  runtime.SetDll(kDllCloseHandle, [this](std::span<const intptr_t> a) -> intptr_t { return CloseHandle(a[0]); });
  // The thread library's start: the routine comes as a pointer argument, its argument as a value,
  // and the handle is written as a 32-bit number through the third argument's pointer; the call
  // always reports success.
  runtime.SetLibrary(kLibraryThreads, kThreadStart, [this](std::span<const Arg> a) -> int64_t {
    const intptr_t handle = StartThread(reinterpret_cast<uintptr_t>(PointerOf(a[0])), a[1].value);
    *static_cast<int32_t*>(const_cast<void*>(PointerOf(a[2]))) = static_cast<int32_t>(handle);
    return 1;
  });
  runtime.SetLibrary(kLibraryThreads, kThreadWait, [this](std::span<const Arg> a) -> int64_t {
    // Runs on the waiting thread before the wait, so a test can act as message handling during the
    // wait would.
    if (beforeThreadWait) beforeThreadWait();
    return WaitThread(static_cast<int32_t>(a[0].value), static_cast<int32_t>(a[1].value));
  });
  runtime.SetLibrary(kLibraryThreads, kThreadEnd, [this](std::span<const Arg> a) -> int64_t {
    return CloseHandle(static_cast<int32_t>(a[0].value));
  });
  // A new timer starts unarmed; a wait on it needs a SetWaitableTimer first.
  runtime.SetDll(kDllCreateWaitableTimerA, [this](std::span<const intptr_t>) -> intptr_t {
    std::lock_guard lock(mutex_);
    const intptr_t handle = nextHandle_++;
    timers_[handle] = {};
    return handle;
  });
  runtime.SetDll(kDllSetWaitableTimer, [this](std::span<const intptr_t> a) -> intptr_t {
    std::lock_guard lock(mutex_);
    const auto timer = timers_.find(a[0]);
    if (timer == timers_.end()) return 0;
    // The due time is in 100-nanosecond units and a negative one is relative: -500000 gives 50000
    // microseconds, a due point 50 ms from now. An unknown timer handle returns 0 without a fault.
    const int64_t due = *As<const int64_t>(a[1]);
    if (due >= 0) Fault("SetWaitableTimer with an absolute due time");
    timer->second = {true, Clock::now() + std::chrono::microseconds(-due / 10)};
    return 1;
  });
  // a[0] is the handle count, a[1] the handle array and a[3] the timeout in milliseconds; two
  // handles mean a timer followed by a switch's event.
  runtime.SetDll(kDllMsgWaitForMultipleObjects, [this](std::span<const intptr_t> a) -> intptr_t {
    const auto* handles = As<const intptr_t>(a[1]);
    const auto timeout = static_cast<uint32_t>(a[3]);
    if (a[0] == 2) return MsgWait(handles[0], timeout, handles[1]);
    if (a[0] != 1) Fault("MsgWaitForMultipleObjects on other than one handle, or a timer and a switch's event");
    // A single handle is either a thread, waited on until it ends, or a timer.
    return IsThread(handles[0]) ? WaitForEnd(handles[0], timeout) : MsgWait(handles[0], timeout, 0);
  });
  runtime.SetCore(kCoreSwitchOffEvent, [&runtime](std::span<const Arg> a) -> int64_t {
    return runtime.SwitchOffEvent(static_cast<uint32_t>(a[0].value), static_cast<uint32_t>(a[1].value));
  });
  // Milliseconds since this object was built, cut to 32 bits as a tick count is.
  runtime.SetCore(kCoreTickCount, [this](std::span<const Arg>) -> int64_t { return static_cast<int32_t>(NowMs()); });
  runtime.SetCore(kCorePumpMessages, [](std::span<const Arg>) -> int64_t { return 0; });
  // Nobody at the mouse or the keyboard.
  runtime.SetCore(kCoreUserInput, [this](std::span<const Arg> a) -> int64_t {
    auto* state = static_cast<UserInputState*>(const_cast<void*>(PointerOf(a[0])));
    *state = UserInputState{};
    state->nowMs = static_cast<uint32_t>(NowMs());
    state->flags = kInputFromEvents;
    return 1;
  });
  runtime.SetCore(kCoreWatchUserInput, [](std::span<const Arg>) -> int64_t { return 1; });
  runtime.SetCore(kCorePause, [](std::span<const Arg> a) -> int64_t {
    // Sleeps for real; a negative duration counts as zero.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max<int32_t>(0, static_cast<int32_t>(a[0].value))));
    return 0;
  });
  runtime.SetDll(kDllGetCurrentThreadId, [this](std::span<const intptr_t>) -> intptr_t {
    std::lock_guard lock(mutex_);
    // Each real thread gets a stable id at its first call, numbered in order of first call: the
    // first 0x400, the second 0x404. threadIds_.size() is read before the new entry exists.
    const auto [at, added] = threadIds_.try_emplace(std::this_thread::get_id(), 0x400 + 4 * threadIds_.size());
    return at->second;
  });
  runtime.SetDll(kDllMapVirtualKeyA, [](std::span<const intptr_t> a) -> intptr_t {
    const auto code = static_cast<uint32_t>(a[0]);
    // Scan codes and characters come from the simulated system's US-layout tables; any other map
    // type gives 0.
    return a[1] == win32_types::kMapVkToVsc ? sim::UsScanCode(code) : a[1] == win32_types::kMapVkToChar ? sim::UsCharacter(code) : 0;
  });
  // Records every input as a key event with its time, whatever its type; down_ holds each pressed
  // key once, in order of its latest press, and drops it on release. Returns the count as passed.
  runtime.SetDll(kDllSendInput, [this](std::span<const intptr_t> a) -> intptr_t {
    std::lock_guard lock(mutex_);
    const auto* inputs = As<const win32_types::Input>(a[1]);
    for (intptr_t i = 0; i < a[0]; ++i) {
      const bool down = (inputs[i].ki.dwFlags & win32_types::kKeyEventKeyUp) == 0;
      const int vk = inputs[i].ki.wVk;
      keys_.push_back({NowMs(), inputs[i].ki.wVk, down});
      std::erase(down_, vk);
      if (down) down_.push_back(vk);
    }
    return a[0];
  });
  runtime.SetDll(kDllGetDC, [](std::span<const intptr_t>) -> intptr_t { return kScreenDc; });
  runtime.SetDll(kDllReleaseDC, [](std::span<const intptr_t>) -> intptr_t { return 1; });
  runtime.SetDll(kDllGetPixel, [this](std::span<const intptr_t> a) -> intptr_t {
    // The sleep comes before any check, so every read costs about a millisecond, even one on a
    // wrong device context.
    std::this_thread::sleep_for(kPixelReadTime);
    if (a[0] != kScreenDc) return 0xFFFFFFFF;
    // Without a `screen` function every pixel reads white.
    return screen ? screen(static_cast<int32_t>(a[1]), static_cast<int32_t>(a[2])) : 0x00FFFFFF;
  });
}

LiveSystem::~LiveSystem() {
  // Joining a thread whose routine never returns would hang the test run, so after ten seconds the
  // process aborts instead.
  if (!WaitForNoThreads(10000)) {
    std::fprintf(stderr, "LiveSystem: a worker thread is still running at the end of the test\n");
    std::abort();
  }
  std::lock_guard lock(mutex_);
  // Every record still in threads_ is joined, closed handle or not; each has already set `ended`.
  for (auto& [handle, thread] : threads_) thread->thread.join();
}

int64_t LiveSystem::NowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count();
}

intptr_t LiveSystem::StartThread(uintptr_t routine, uintptr_t argument) {
  std::lock_guard lock(mutex_);
  const intptr_t handle = nextHandle_++;
  auto record = std::make_unique<Thread>();
  record->routine = routine;
  record->argument = argument;
  int copies = 1;
  for (const auto& [other, thread] : threads_) {
    // Counts unended threads with the same routine and argument, the new one included: with two
    // such loops running, a third start makes `copies` 3.
    copies += !thread->ended && thread->routine == routine && thread->argument == argument;
  }
  mostCopies_ = std::max(mostCopies_, copies);
  // The record sits behind a unique_ptr, so `self` stays valid as threads_ grows.
  Thread* self = record.get();
  threads_[handle] = std::move(record);
  // The worker runs the routine without the lock and takes it only to mark its end, which wakes
  // every waiter on ended_.
  self->thread = std::thread([this, self, routine, argument] {
    reinterpret_cast<uint32_t(VELMORA_CALLBACK*)(void*)>(routine)(reinterpret_cast<void*>(argument));
    std::lock_guard done(mutex_);
    self->ended = true;
    ended_.notify_all();
  });
  return handle;
}

int LiveSystem::MostCopiesRunning() const { return CopyUnder(mutex_, mostCopies_); }

void LiveSystem::TimeOutNextWaits(int count) {
  std::lock_guard lock(mutex_);
  waitTimeouts_ = count;
}

bool LiveSystem::WaitThread(intptr_t handle, int64_t ms) {
  std::unique_lock lock(mutex_);
  const auto found = threads_.find(handle);
  if (found == threads_.end() || !found->second->handleOpen) {
    Fault("wait on a handle that is not an open thread: " + std::to_string(handle));
    return false;
  }
  // Each pending forced timeout consumes one wait and reports false without looking at the thread.
  if (waitTimeouts_ > 0) {
    --waitTimeouts_;
    return false;
  }
  Thread* thread = found->second.get();
  // A negative wait time counts as zero; the result is whether the thread has ended.
  return ended_.wait_for(lock, std::chrono::milliseconds(std::max<int64_t>(ms, 0)), [thread] { return thread->ended; });
}

bool LiveSystem::CloseHandle(intptr_t handle) {
  std::lock_guard lock(mutex_);
  // Timers are erased outright; a thread's record stays after its handle closes, so its worker can
  // still be counted and joined.
  if (timers_.erase(handle)) return true;
  const auto found = threads_.find(handle);
  if (found == threads_.end() || !found->second->handleOpen) {
    Fault("CloseHandle of a handle that is not open: " + std::to_string(handle));
    return false;
  }
  found->second->handleOpen = false;
  return true;
}

bool LiveSystem::IsThread(intptr_t handle) const {
  std::lock_guard lock(mutex_);
  return threads_.count(handle) != 0;
}

intptr_t LiveSystem::WaitForEnd(intptr_t handle, uint32_t timeout) {
  std::unique_lock lock(mutex_);
  // Only reached after IsThread has found the handle.
  Thread* thread = threads_.at(handle).get();
  if (!thread->handleOpen) {
    Fault("a wait on a thread handle already closed: " + std::to_string(handle));
    return win32_types::kWaitFailed;
  }
  const auto ended = [thread] { return thread->ended; };
  // An infinite wait blocks until the thread ends; a finite one returns timeout if it has not
  // ended by then.
  if (timeout == win32_types::kInfinite) {
    ended_.wait(lock, ended);
    return win32_types::kWaitObject0;
  }
  return ended_.wait_for(lock, std::chrono::milliseconds(timeout), ended) ? win32_types::kWaitObject0 : win32_types::kWaitTimeout;
}

intptr_t LiveSystem::MsgWait(intptr_t timerHandle, uint32_t timeout, intptr_t switchEvent) {
  Clock::time_point until;
  {
    std::lock_guard lock(mutex_);
    const auto timer = timers_.find(timerHandle);
    if (timer == timers_.end() || !timer->second.armed) {
      Fault("MsgWaitForMultipleObjects on a timer that is not armed");
      return win32_types::kWaitFailed;
    }
    // The due time is copied so that the lock need not be held through the wait.
    until = timer->second.due;
  }
  // SwitchOffEventSet gives nullopt for a handle that is not a switch's event.
  if (switchEvent != 0 && !runtime_.SwitchOffEventSet(switchEvent)) {
    Fault("MsgWaitForMultipleObjects on a second handle that is not a switch's event");
    return win32_types::kWaitFailed;
  }
  const Clock::time_point deadline =
      timeout == win32_types::kInfinite ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(timeout);
  // The wait ends at the earlier of the timer's due time and the timeout, e.g. a timer due in 30
  // ms with a 10 ms timeout ends after 10 ms.
  const Clock::time_point end = std::min(until, deadline);
  // The switch's event is looked at every millisecond, as a wait on it
  // would wake within one.
  while (Clock::now() < end) {
    if (switchEvent != 0 && *runtime_.SwitchOffEventSet(switchEvent)) return win32_types::kWaitObject0 + 1;
    std::this_thread::sleep_until(std::min(end, Clock::now() + std::chrono::milliseconds(1)));
  }
  // Stopping before the due time means the timeout came first; otherwise the timer fired and is
  // disarmed, so the next wait needs a new SetWaitableTimer.
  if (Clock::now() < until) return win32_types::kWaitTimeout;
  std::lock_guard lock(mutex_);
  timers_[timerHandle].armed = false;
  return win32_types::kWaitObject0;
}

int LiveSystem::RunningThreads() const {
  std::lock_guard lock(mutex_);
  // Threads whose routine has not returned, whether or not their handle is closed.
  return static_cast<int>(std::count_if(threads_.begin(), threads_.end(), [](const auto& t) { return !t.second->ended; }));
}

int LiveSystem::OpenThreadHandles() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(
      std::count_if(threads_.begin(), threads_.end(), [](const auto& t) { return t.second->handleOpen; }));
}

// Every thread ever started here, since records stay until destruction.
int LiveSystem::StartedThreads() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(threads_.size());
}

bool LiveSystem::WaitForNoThreads(int ms) const {
  std::unique_lock lock(mutex_);
  // Rechecked each time a worker ends and notifies; true at once when no thread runs.
  return ended_.wait_for(lock, std::chrono::milliseconds(ms), [this] {
    return std::all_of(threads_.begin(), threads_.end(), [](const auto& t) { return t.second->ended; });
  });
}

// Copied under the lock, so a test can read them while workers still send input.
std::vector<LiveKey> LiveSystem::Keys() const { return CopyUnder(mutex_, keys_); }

std::vector<int> LiveSystem::KeysDown() const { return CopyUnder(mutex_, down_); }

}  // namespace velmora::fake
