// Actions started by clicks and hotkeys run on threads of their own, one at a
// time and in the order they were started. Without the order two actions
// given in quick succession (F10 then F11, or a click then a hotkey) would
// race for the toggle lock and could take effect in the other order.
//
// The threads form a chain: each new action thread is handed the handle of
// the thread started before it, blocks on that handle until the earlier
// thread has ended (kTurnWaitMs at most), closes it, and runs its action.
// The waiting thread sleeps in the system until then: no polling, whatever
// the number of actions queued, and no limit on it. An earlier action that
// is stuck (nothing it does waits on the game, but a disk can hang) holds
// the ones after it up for the bound only; they then take their turn at the
// toggle lock. The user-interface thread starts the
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
  intptr_t previousThread;  // 0: none to wait for
};

// Blocks until `thread` has ended (a thread handle is signalled then) or the
// bound has passed, with no messages to wake for: an action thread owns no
// window.
void WaitForEnd(intptr_t thread) {
  rt::Dll(kDllMsgWaitForMultipleObjects, 1, &thread, 0, kTurnWaitMs, 0);
}

uint32_t VELMORA_CALLBACK RunInTurn(void* block) {
  const OrderedAction ordered = *static_cast<OrderedAction*>(block);
  rt::Free(block);
  if (ordered.previousThread != 0) {
    // Should the wait fail or run out, the action still runs: late order
    // beats a lost press.
    WaitForEnd(ordered.previousThread);
    rt::Dll(kDllCloseHandle, ordered.previousThread);
  }
  ordered.action(reinterpret_cast<void*>(static_cast<intptr_t>(ordered.argument)));
  return 0;
}

}  // namespace

void RunInTurnOnOwnThread(rt::ThreadRoutine action, int32_t argument) {
  void* block = rt::Alloc(static_cast<int32_t>(sizeof(OrderedAction)));
  if (!block) return;
  // Taken out of the chain: the new thread will own it.
  const intptr_t previous = globals.lastActionThread.exchange(0);
  new (block) OrderedAction{action, argument, previous};
  const intptr_t thread = rt::Dll(kDllCreateThread, 0, 0, &RunInTurn, block, 0, 0);
  if (thread == 0) {
    rt::Free(block);
    globals.lastActionThread.store(previous);  // the next action waits for it instead
    return;
  }
  globals.lastActionThread.store(thread);
}

void ReleaseActionChain() {
  const intptr_t last = globals.lastActionThread.exchange(0);
  if (last != 0) rt::Dll(kDllCloseHandle, last);
}

}  // namespace velmora
