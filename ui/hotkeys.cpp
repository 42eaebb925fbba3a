// Polled hotkeys: a process-wide table of records, a 10 ms timer of the
// user-interface thread that snapshots every key's state, and one short-lived
// thread per firing. Keys are not registered with the system, so they act
// whichever window has the focus.
#include "ui/hotkeys.h"

#include "platform/key_codes.h"
#include "platform/list.h"
#include "state/globals.h"

namespace velmora {
namespace {

constexpr int32_t kFirstHotkeyId = 1000001;
constexpr int32_t kPollTimerEvent = 6661;
constexpr int32_t kDefaultPeriodMs = 10;
constexpr int32_t kKeyCount = 256;  // snapshot entries 1 to 255; entry 0 unused

constexpr int32_t kModifierAlt = 1;
constexpr int32_t kModifierControl = 2;
constexpr int32_t kModifierShift = 4;
constexpr int32_t kModifierWindows = 8;

// The snapshot entry a key code reads: the code's magnitude. A positive code
// fires when its key goes down, a negative one (the same key) after it was
// pressed and released; codes outside 1 to 255 either way have no key and
// give 0.
int32_t KeyIndex(int32_t keyCode) {
  if (keyCode >= 1 && keyCode <= 255) return keyCode;
  if (keyCode >= -255 && keyCode <= -1) return -keyCode;
  return 0;
}

bool Down(const int16_t* snapshot, int32_t key) { return snapshot[key] < 0; }

int32_t HeldModifiers(const int16_t* snapshot) {
  return (Down(snapshot, vk::kMenu) ? kModifierAlt : 0) | (Down(snapshot, vk::kControl) ? kModifierControl : 0) |
         (Down(snapshot, vk::kShift) ? kModifierShift : 0) | (Down(snapshot, vk::kLeftWindows) ? kModifierWindows : 0);
}

// Runs the action on a thread of its own with the record's id; the poll
// neither waits for it nor keeps its handle.
void Fire(const HotkeyRecord& record) { RunOnOwnThread(record.action, record.id); }

void Poll(HotkeyRecord& record, const int16_t* snapshot) {
  const int16_t state = snapshot[KeyIndex(record.keyCode)];
  const bool firesOnDown = record.keyCode > 0;
  // Down for a release key, or up-since-pressed for a press key, is the
  // other state: the next press may fire again.
  if (state == 0 || (state < 0) != firesOnDown) {
    record.fired = 0;
    return;
  }
  if (record.fired != 0) return;
  record.fired = 1;  // this press is handled, whether it fires or not
  if (HeldModifiers(snapshot) != record.modifiers) return;
  if (record.secondKey != 0 && !Down(snapshot, KeyIndex(record.secondKey))) return;
  Fire(record);
}

}  // namespace

void RunOnOwnThread(rt::ThreadRoutine action, int32_t argument) {
  const intptr_t thread = rt::Dll(kDllCreateThread, 0, 0, action, static_cast<intptr_t>(argument), 0, 0);
  if (thread != 0) rt::Dll(kDllCloseHandle, thread);
}

int32_t RegisterHotkey(rt::ThreadRoutine action, int32_t keyCode, int32_t modifiers, int32_t secondKey,
                       int32_t period) {
  if (KeyIndex(keyCode) == 0) return 0;
  List<HotkeyRecord>& table = *globals.hotkeyTable;
  for (int32_t i = 0; i < table.count; ++i) {
    HotkeyRecord& record = table.items[i];
    if (record.keyCode == keyCode && record.modifiers == modifiers && record.secondKey == secondKey) {
      record.action = action;
      return record.id;
    }
  }
  const int32_t id = kFirstHotkeyId + table.count;
  Append(table, HotkeyRecord{id, action, keyCode, modifiers, secondKey, 0});
  if (id == kFirstHotkeyId) {
    // The one polling timer, for the rest of the program's life.
    rt::Dll(kDllSetTimer, 0, kPollTimerEvent, period > 0 ? period : kDefaultPeriodMs, &PollHotkeys);
  }
  return id;
}

}  // namespace velmora

extern "C" void VELMORA_CALLBACK PollHotkeys(void*, uint32_t, uintptr_t, uint32_t) {
  using namespace velmora;
  // Every key first, so all records judge the same moment.
  int16_t snapshot[kKeyCount];
  snapshot[0] = 0;
  for (int32_t key = 1; key < kKeyCount; ++key) {
    // GetAsyncKeyState returns a SHORT: only the low 16 bits of the word count.
    snapshot[key] = static_cast<int16_t>(rt::Dll(kDllGetAsyncKeyState, key));
  }
  List<HotkeyRecord>* table = globals.hotkeyTable;
  if (!table) return;
  for (int32_t i = 0; i < table->count; ++i) Poll(table->items[i], snapshot);
}
