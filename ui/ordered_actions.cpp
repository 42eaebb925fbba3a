// Actions started by clicks and hotkeys run on threads of their own, one at a
// time and in the order they were started. Each thread is handed a turn
// number, drawn on the user-interface thread before the thread exists; the
// thread waits for the turn before it runs its action. Without the turns two
// actions given in quick succession (F10 then F11, or a click then a hotkey)
// would race for the toggle lock and could take effect in the other order.
//
// An action whose thread cannot start is lost: its turn is given up at once,
// without waiting for the actions before it (a wait here, on the
// user-interface thread, could nest inside another such wait, or wait for an
// action that waits for the toggle lock held by this very thread at program
// end). Whoever finishes the turn before a given-up one also passes it.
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

std::atomic<uint32_t>& GivenUpSlot(uint32_t turn) { return globals.givenUpTurns[turn % kGivenUpTurnSlots]; }

// Passes the given-up turns that are next. A turn given up while the turn
// before it ends is passed by one side or the other: each writes its own
// record before it reads the other's.
void PassGivenUpTurns() {
  for (;;) {
    uint32_t done = globals.actionTurnsDone.load();
    std::atomic<uint32_t>& slot = GivenUpSlot(done);
    if (slot.load() != done + 1) return;
    if (globals.actionTurnsDone.compare_exchange_strong(done, done + 1)) {
      uint32_t mark = done + 1;
      slot.compare_exchange_strong(mark, 0);  // unless a later turn has taken the slot since
    }
  }
}

void EndTurn() {
  globals.actionTurnsDone.fetch_add(1);
  PassGivenUpTurns();
}

void GiveUpTurn(uint32_t turn) {
  GivenUpSlot(turn).store(turn + 1);
  PassGivenUpTurns();
}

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
  // Turns are drawn on the user-interface thread only. With every slot's
  // turn still outstanding, the press is lost like one whose thread fails.
  if (globals.actionTurnsIssued.load() - globals.actionTurnsDone.load() >= kGivenUpTurnSlots) return;
  void* block = rt::Alloc(static_cast<int32_t>(sizeof(OrderedAction)));
  if (!block) return;
  const uint32_t turn = globals.actionTurnsIssued.fetch_add(1);
  new (block) OrderedAction{action, argument, turn};
  const intptr_t thread = rt::Dll(kDllCreateThread, 0, 0, &RunInTurn, block, 0, 0);
  if (thread != 0) {
    rt::Dll(kDllCloseHandle, thread);
    return;
  }
  rt::Free(block);
  GiveUpTurn(turn);
}

}  // namespace velmora
