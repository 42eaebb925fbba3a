// Polled hotkeys: a process-wide table of records, a timer of the
// user-interface thread that snapshots the state of the keys the records
// need, and one short-lived thread per firing. Keys are not registered with
// the system, so they act whichever window has the focus. A press that began
// and ended between two polls is seen through the key state's "pressed since
// the last query" bit; only the keys the records need are queried, so that
// bit of every other key is left alone.
//
// One press fires once, whatever the keyboard: the "pressed since" bit of a
// key seen down at the previous poll comes from the keyboard repeating the
// held key (after any repeat delay) or from contact chatter, and reads as the
// same press. Only a poll that came late (input delivered in a bunch under
// load) leaves room for a release and a new press between two polls; then
// the bit counts as a new press, whether the key is down again or already
// up. Lateness is judged from the polls' own tick counts.
#include "ui/hotkeys.h"

#include "platform/key_codes.h"
#include "platform/list.h"
#include "ui/ordered_actions.h"
#include "state/globals.h"

namespace velmora {
namespace {

constexpr int32_t kKeyCount = 256;  // snapshot entries 1 to 255; entry 0 unused
// A poll this many timer periods or more after the previous one came late.
constexpr int32_t kLatePollPeriods = 3;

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
void Fire(const HotkeyRecord& record) { RunOnOwnThread(record.action, record.id); }

void Poll(HotkeyRecord& record, const int16_t* snapshot, bool late) {
  const int16_t state = snapshot[KeyIndex(record.keyCode)];
  const bool firesOnDown = record.keyCode > 0;
  const bool pressedSince = (state & 1) != 0;
  if (firesOnDown && state > 0) {
    // Up now but pressed since the previous poll. If that poll saw the key
    // up, the whole press fell between the two polls: it fires once, with the
    // modifiers and second key held during it. If it saw the key down, the
    // bit is the held key repeating before its release, unless this poll
    // came late: then a release and a new press fit between the two.
    if ((record.fired == 0 || late) && ModifiersAndSecondKeyHeld(record, snapshot, true)) Fire(record);
    record.fired = 0;
    return;
  }
  // Down for a release key, or up-since-pressed for a press key, is the
  // other state: the next press may fire again.
  if (state == 0 || (state < 0) != firesOnDown) {
    record.fired = 0;
    return;
  }
  // Seen down at the previous poll too: the same press, unless this poll
  // came late and the key was pressed since.
  const bool pressedAgain = firesOnDown && late && pressedSince;
  if (record.fired != 0 && !pressedAgain) return;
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
    globals.hotkeyPeriodMs = period > 0 ? period : kDefaultHotkeyPeriodMs;
    rt::Dll(kDllSetTimer, 0, kHotkeyPollTimer, globals.hotkeyPeriodMs, &PollHotkeys);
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
  const auto nowMs = static_cast<uint32_t>(rt::Core(kCoreTickCount));
  const int32_t period = globals.hotkeyPeriodMs > 0 ? globals.hotkeyPeriodMs : kDefaultHotkeyPeriodMs;
  const bool late = globals.hotkeyPolledOnce != 0 &&
                    static_cast<int32_t>(nowMs - globals.hotkeyPolledMs) >= kLatePollPeriods * period;
  globals.hotkeyPolledMs = nowMs;
  globals.hotkeyPolledOnce = 1;
  for (int32_t i = 0; i < table->count; ++i) Poll(table->items[i], snapshot, late);
}
