// A small real-time Windows for tests in which workers run on real threads:
// CreateThread / CloseHandle and the runtime's thread library (start, wait,
// end), waitable timers on the steady clock, MsgWaitForMultipleObjects on
// one timer, a timer and a switch's event, or one thread (signalled once the
// thread has ended),
// the tick count and pause, thread ids, key events through SendInput and
// screen pixels. Each pixel read takes about a millisecond, as a screen
// read does, so polling loops do not spin a processor. Nothing of the game
// exists: process snapshots and window lists are empty.
//
//   fake::Runtime runtime;
//   fake::LiveSystem live(runtime);   // destroyed first: joins every thread
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/fake/fake_runtime.h"
#include "tests/fake/fault_log.h"

namespace velmora::fake {

struct LiveKey {
  int64_t atMs;
  uint16_t vk;
  bool down;
};

class LiveSystem {
 public:
  explicit LiveSystem(Runtime& runtime);
  ~LiveSystem();
  LiveSystem(const LiveSystem&) = delete;
  LiveSystem& operator=(const LiveSystem&) = delete;

  int64_t NowMs() const;

  // Threads.
  int RunningThreads() const;     // started and not returned yet
  int OpenThreadHandles() const;  // handles not closed yet
  int StartedThreads() const;
  // Waits (really) until no thread runs, up to `ms`; true when none does.
  bool WaitForNoThreads(int ms) const;
  // The most threads of one routine and argument (one loop of one window)
  // seen running at once, counted at each start.
  int MostCopiesRunning() const;
  // The next `count` thread waits report a timeout at once, as a wait for a
  // worker that does not leave in time does.
  void TimeOutNextWaits(int count);
  // The next `count` CreateThread calls fail (return 0).
  std::atomic<int> failThreadStarts{0};
  // Called on the waiting thread as a wait for a thread's end begins, as
  // messages dispatched during that wait would run; set before any thread
  // starts.
  std::function<void()> beforeThreadWait;

  // Keyboard.
  std::vector<LiveKey> Keys() const;
  std::vector<int> KeysDown() const;

  // Screen pixels (COLORREF); unset: white.
  std::function<uint32_t(int32_t x, int32_t y)> screen;

  std::vector<std::string> Faults() const { return faults_.All(); }

 private:
  struct Thread {
    uintptr_t routine = 0;
    uintptr_t argument = 0;
    std::thread thread;
    bool ended = false;
    bool handleOpen = true;
  };
  struct Timer {
    bool armed = false;
    std::chrono::steady_clock::time_point due;
  };

  intptr_t StartThread(uintptr_t routine, uintptr_t argument);
  bool WaitThread(intptr_t handle, int64_t ms);
  bool CloseHandle(intptr_t handle);
  bool IsThread(intptr_t handle) const;
  intptr_t WaitForEnd(intptr_t thread, uint32_t timeout);
  intptr_t MsgWait(intptr_t timer, uint32_t timeout, intptr_t switchEvent);
  void Fault(std::string text) { faults_.Add(std::move(text)); }

  Runtime& runtime_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  mutable std::mutex mutex_;
  mutable std::condition_variable ended_;
  std::map<intptr_t, std::unique_ptr<Thread>> threads_;
  std::map<intptr_t, Timer> timers_;
  std::map<std::thread::id, uint32_t> threadIds_;
  intptr_t nextHandle_ = 0x2000;
  int mostCopies_ = 0;
  int waitTimeouts_ = 0;
  std::vector<LiveKey> keys_;
  std::vector<int> down_;
  FaultLog faults_;
};

}  // namespace velmora::fake
