// Polled hotkeys: a process-wide table of records, a timer of the
// user-interface thread that snapshots the state of the keys the records
// need, and one short-lived thread per firing. Keys are not registered with
// the system, so they act whichever window has the focus. A press that began
// and ended between two polls is seen through the key state's "pressed since
// the last query" bit; only the keys the records need are queried, so that
// bit of every other key is left alone.
//
// One press fires once, whatever the keyboard's repeat delay and however
// late a poll comes. While the previous poll saw the key down, its "pressed
// since" bit never counts as a new press: the keyboard repeating the held
// key sets it, and from two snapshots a repeat looks the same as a release
// and a new press (a poll that came late under load cannot tell them apart
// either). A key seen up by the previous poll and up now with the bit set
// was pressed and released between the two: that press fires.
#include "ui/hotkeys.h"

#include "platform/key_codes.h"
#include "platform/list.h"
#include "ui/ordered_actions.h"
#include "state/globals.h"

namespace velmora {
namespace {

constexpr int32_t kKeyCount = 256;  // snapshot entries 1 to 255; entry 0 unused

// The snapshot entry a key code reads: the code's magnitude. A positive code
// fires when its key goes down, a negative one (the same key) after it was
// pressed and released; codes outside 1 to 255 either way have no key and
// give 0.
int32_t KeyIndex(int32_t keyCode) {
  if (keyCode >= 1 && keyCode <= 255) return keyCode;
  if (keyCode >= -255 && keyCode <= -1) return -keyCode;
  return 0;
}

// Whether a key counts as held: down now, or (judging a press that came and
// went between two polls) down at some time since the previous poll.
bool Held(const int16_t* snapshot, int32_t key, bool sincePreviousPoll) {
  return sincePreviousPoll ? snapshot[key] != 0 : snapshot[key] < 0;
}

int32_t HeldModifiers(const int16_t* snapshot, bool sincePreviousPoll) {
  return (Held(snapshot, vk::kMenu, sincePreviousPoll) ? kHotkeyAlt : 0) |
         (Held(snapshot, vk::kControl, sincePreviousPoll) ? kHotkeyControl : 0) |
         (Held(snapshot, vk::kShift, sincePreviousPoll) ? kHotkeyShift : 0) |
         (Held(snapshot, vk::kLeftWindows, sincePreviousPoll) ? kHotkeyWindows : 0);
}

bool ModifiersAndSecondKeyHeld(const HotkeyRecord& record, const int16_t* snapshot, bool sincePreviousPoll) {
  if (HeldModifiers(snapshot, sincePreviousPoll) != record.modifiers) return false;
  return record.secondKey == 0 || Held(snapshot, KeyIndex(record.secondKey), sincePreviousPoll);
}

// Runs the action on a thread of its own with the record's id; the poll
// neither waits for it nor keeps its handle.
void Fire(const HotkeyRecord& record) { RunInTurnOnOwnThread(record.action, record.id); }

// `record.fired` says whether the previous poll saw the key in its firing
// state (down for a press key, up after a press for a release key).
void Poll(HotkeyRecord& record, const int16_t* snapshot) {
  const int16_t state = snapshot[KeyIndex(record.keyCode)];
  const bool firesOnDown = record.keyCode > 0;
  if (firesOnDown && state > 0) {
    // Up now but pressed since the previous poll. If that poll saw the key
    // up, the whole press fell between the two polls: it fires once, with the
    // modifiers and second key held during it. If it saw the key down, the
    // bit is the same press (the key repeating before its release).
    if (record.fired == 0 && ModifiersAndSecondKeyHeld(record, snapshot, true)) Fire(record);
    record.fired = 0;
    return;
  }
  // Down for a release key, or up-since-pressed for a press key, is the
  // other state: the next press may fire again.
  if (state == 0 || (state < 0) != firesOnDown) {
    record.fired = 0;
    return;
  }
  // Seen in this state at the previous poll too: the same press, whatever
  // its "pressed since" bit says.
  if (record.fired != 0) return;
  record.fired = 1;  // this press is handled, whether it fires or not
  if (ModifiersAndSecondKeyHeld(record, snapshot, false)) Fire(record);
}

// Marks the keys a poll reads: each record's key and second key, and the
// modifier keys.
void MarkWantedKeys(const List<HotkeyRecord>& table, bool* wanted) {
  for (int32_t key : {vk::kShift, vk::kControl, vk::kMenu, vk::kLeftWindows}) wanted[key] = true;
  for (int32_t i = 0; i < table.count; ++i) {
    wanted[KeyIndex(table.items[i].keyCode)] = true;
    wanted[KeyIndex(table.items[i].secondKey)] = true;
  }
  wanted[0] = false;  // no key
}

}  // namespace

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
    rt::Dll(kDllSetTimer, 0, kHotkeyPollTimer, period > 0 ? period : kDefaultHotkeyPeriodMs, &PollHotkeys);
  }
  return id;
}

}  // namespace velmora

extern "C" void VELMORA_CALLBACK PollHotkeys(void*, uint32_t, uintptr_t, uint32_t) {
  using namespace velmora;
  List<HotkeyRecord>* table = globals.hotkeyTable;
  if (!table) return;
  bool wanted[kKeyCount] = {};
  MarkWantedKeys(*table, wanted);
  // Every wanted key first, each once and in key order, so all records
  // judge the same moment (a second query would clear a key's pressed bit).
  int16_t snapshot[kKeyCount] = {};
  for (int32_t key = 1; key < kKeyCount; ++key) {
    // GetAsyncKeyState returns a SHORT: only the low 16 bits of the word count.
    if (wanted[key]) snapshot[key] = static_cast<int16_t>(rt::Dll(kDllGetAsyncKeyState, key));
  }
  for (int32_t i = 0; i < table->count; ++i) Poll(table->items[i], snapshot);
}
