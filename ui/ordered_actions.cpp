// Actions started by clicks and hotkeys run on threads of their own, one at a
// time and in the order they were started. Without the order two actions
// given in quick succession (F10 then F11, or a click then a hotkey) would
// race for the toggle lock and could take effect in the other order.
//
// The threads form a chain: each new action thread is handed the handle of
// the thread started before it, blocks on that handle until the earlier
// thread has ended, closes it, and runs its action. The waiting thread
// sleeps in the system until then, waking once a bound (kTurnWaitMs) to see
// whether the action before it is stuck: whatever the number of actions
// queued, and no limit on it. An action that has run its routine for longer
// than the bound (nothing it does waits on the game, but a disk can hang)
// holds the next one up no longer; that one runs and takes its turn at the
// toggle lock. Actions queued further back keep their order. The user-interface thread starts the
// threads and never waits. A thread that cannot start is left out of the
// chain: the next action waits for the one before it instead.
#include "ui/ordered_actions.h"

#include <new>

#include "platform/win32_types.h"
#include "state/globals.h"

namespace velmora {
namespace {

struct OrderedAction {
  rt::ThreadRoutine action;
  int32_t argument;
  intptr_t previousThread;    // 0: none to wait for
  uint32_t number;            // counts the actions started
  uint32_t previousNumber;    // the number of the action in previousThread
};

uint32_t Now() { return static_cast<uint32_t>(rt::Core(kCoreTickCount)); }

// True once `thread` has ended (a thread handle is signalled then), or the
// wait failed; false when the bound passed. No messages to wake for: an
// action thread owns no window.
bool WaitForEnd(intptr_t thread) {
  return static_cast<uint32_t>(rt::Dll(kDllMsgWaitForMultipleObjects, 1, &thread, 0, kTurnWaitMs, 0)) !=
         win32_types::kWaitTimeout;
}

// Whether the action numbered `number` is the one running its routine, and
// has been for the bound or longer.
bool StuckRunning(uint32_t number) {
  const uint64_t running = globals.runningAction.load();
  if (running == 0 || static_cast<uint32_t>(running >> 32) != number) return false;
  return Now() - static_cast<uint32_t>(running) >= kTurnWaitMs;
}

uint32_t VELMORA_CALLBACK RunInTurn(void* block) {
  const OrderedAction ordered = *static_cast<OrderedAction*>(block);
  rt::Free(block);
  if (ordered.previousThread != 0) {
    // Should the wait fail, the action still runs: late order beats a lost press.
    while (!WaitForEnd(ordered.previousThread) && !StuckRunning(ordered.previousNumber)) {
    }
    rt::Dll(kDllCloseHandle, ordered.previousThread);
  }
  const uint64_t mark = static_cast<uint64_t>(ordered.number) << 32 | Now();
  globals.runningAction.store(mark);
  ordered.action(reinterpret_cast<void*>(static_cast<intptr_t>(ordered.argument)));
  uint64_t expected = mark;
  globals.runningAction.compare_exchange_strong(expected, 0);  // unless a later one took over
  return 0;
}

}  // namespace

void RunInTurnOnOwnThread(rt::ThreadRoutine action, int32_t argument) {
  void* block = rt::Alloc(static_cast<int32_t>(sizeof(OrderedAction)));
  if (!block) return;
  // Taken out of the chain: the new thread will own it.
  const intptr_t previous = globals.lastActionThread.exchange(0);
  const uint32_t previousNumber = globals.lastActionNumber.load();
  const uint32_t number = previousNumber + 1;
  new (block) OrderedAction{action, argument, previous, number, previousNumber};
  const intptr_t thread = rt::Dll(kDllCreateThread, 0, 0, &RunInTurn, block, 0, 0);
  if (thread == 0) {
    rt::Free(block);
    globals.lastActionThread.store(previous);  // the next action waits for it instead
    return;
  }
  globals.lastActionNumber.store(number);
  globals.lastActionThread.store(thread);
}

void ReleaseActionChain() {
  const intptr_t last = globals.lastActionThread.exchange(0);
  if (last != 0) rt::Dll(kDllCloseHandle, last);
}

}  // namespace velmora
