// Actions started by clicks and hotkeys run on threads of their own, one at a
// time and in the order they were started. Each thread is handed a turn
// number, drawn on the user-interface thread before the thread exists; the
// thread waits for the turn before it runs its action. Without the turns two
// actions given in quick succession (F10 then F11, or a click then a hotkey)
// would race for the toggle lock and could take effect in the other order.
#include "ui/ordered_actions.h"

#include <new>

#include "state/globals.h"

namespace velmora {
namespace {

struct OrderedAction {
  rt::ThreadRoutine action;
  int32_t argument;
  uint32_t turn;
};

// Waits until every action started before `turn` has finished. A thread
// waiting keeps its messages flowing.
void WaitForTurn(uint32_t turn) {
  while (globals.actionTurnsDone.load() != turn) rt::Core(kCorePause, rt::IntArg(1));
}

void EndTurn() { globals.actionTurnsDone.fetch_add(1); }

uint32_t VELMORA_CALLBACK RunInTurn(void* block) {
  const OrderedAction ordered = *static_cast<OrderedAction*>(block);
  rt::Free(block);
  WaitForTurn(ordered.turn);
  ordered.action(reinterpret_cast<void*>(static_cast<intptr_t>(ordered.argument)));
  EndTurn();
  return 0;
}

}  // namespace

void RunOnOwnThread(rt::ThreadRoutine action, int32_t argument) {
  void* block = rt::Alloc(static_cast<int32_t>(sizeof(OrderedAction)));
  if (!block) return;
  const uint32_t turn = globals.actionTurnsIssued.fetch_add(1);
  new (block) OrderedAction{action, argument, turn};
  const intptr_t thread = rt::Dll(kDllCreateThread, 0, 0, &RunInTurn, block, 0, 0);
  if (thread != 0) {
    rt::Dll(kDllCloseHandle, thread);
    return;
  }
  // The turn is drawn and later actions wait for it: it is passed once the
  // actions before it have run.
  rt::Free(block);
  WaitForTurn(turn);
  EndTurn();
}

}  // namespace velmora
