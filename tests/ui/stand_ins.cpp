#include "tests/ui/stand_ins.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/win32_types.h"

#include "workers/toggles.h"

namespace velmora {
namespace {

std::mutex runsMutex;
std::vector<test::ToggleRun> runs;

void Record(const ModeWindow& window, test::Toggle toggle) {
  std::lock_guard lock(runsMutex);
  runs.push_back({window.mode, toggle});
}

void Switch(const ModeWindow& window, uint32_t toggle) {
  rt::WriteProperty(window.ids.window, toggle, kPropertyOnOff, SwitchOn(window, toggle) ? 0 : 1);
}

}  // namespace

// The real toggles live in workers/; these say which one ran for which
// window and switch its on/off property over, as the real ones do, for what
// reads the switch after them.
void ToggleArrowPlay(const ModeWindow& window) {
  Record(window, test::Toggle::ArrowPlay);
  Switch(window, window.ids.arrowPlayToggle);
}
void ToggleKeyRepeat(const ModeWindow& window) {
  Record(window, test::Toggle::KeyRepeat);
  Switch(window, window.ids.keyRepeatToggle);
}
void ToggleAutoStart(const ModeWindow& window) {
  Record(window, test::Toggle::AutoStart);
  Switch(window, window.ids.autoStartToggle);
}

namespace test {

std::vector<ToggleRun> TakeToggleRuns() {
  std::lock_guard lock(runsMutex);
  return std::exchange(runs, {});
}

KeyStates::KeyStates(fake::Runtime& runtime) {
  runtime.SetDll(kDllGetAsyncKeyState, [this](std::span<const intptr_t> a) -> intptr_t {
    const int key = static_cast<int>(a[0]);
    queries_.push_back(key);
    const auto found = states_.find(key);
    return found == states_.end() ? 0 : static_cast<uint16_t>(found->second);
  });
}

std::vector<int> KeyStates::TakeQueries() { return std::exchange(queries_, {}); }

ThreadRecorder::ThreadRecorder(fake::Runtime& runtime) {
  runtime.SetDll(kDllCreateThread, [this](std::span<const intptr_t> a) -> intptr_t {
    if (fail) return 0;
    started.push_back({{a.begin(), a.end()}, ++next_});
    // The thread runs to its end at once: every earlier one has too, so its
    // turn has come.
    reinterpret_cast<rt::ThreadRoutine>(a[2])(reinterpret_cast<void*>(a[3]));
    return next_;
  });
  runtime.SetDll(kDllCloseHandle, [this](std::span<const intptr_t> a) -> intptr_t {
    closed.push_back(a[0]);
    return 1;
  });
  // A wait on one of these threads' handles: the thread has ended. Any other
  // wait goes to the stand-in installed before.
  runtime.SetDll(kDllMsgWaitForMultipleObjects,
                 [this, before = runtime.DllFunctionOf(kDllMsgWaitForMultipleObjects)](std::span<const intptr_t> a) -> intptr_t {
                   const intptr_t first = *reinterpret_cast<const intptr_t*>(a[1]);
                   const bool ours = a[0] == 1 && std::any_of(started.begin(), started.end(),
                                                              [first](const Started& s) { return s.handle == first; });
                   if (!ours) return before ? before(a) : 0;
                   waitedFor.push_back(first);
                   const bool open = std::find(closed.begin(), closed.end(), first) == closed.end();
                   return open ? win32_types::kWaitObject0 : win32_types::kWaitFailed;
                 });
}

}  // namespace test
}  // namespace velmora
