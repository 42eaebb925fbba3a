// A simulated Windows behind the fake runtime's operating-system table:
// processes and their modules, top-level and child windows in z-order, the
// foreground and active window, thread input attachment, a keyboard layout
// and a log of the key events SendInput receives, key states, waitable
// timers on a virtual clock, per-thread message queues, a screen of pixels,
// the elevation of processes and the stretching of windows.
//
// Time is virtual: it stands still until a thread waits (a waitable timer,
// the runtime's pause), then jumps to the next thing that happens, running
// the actions scheduled with At() on the way. Waits therefore take no real
// time and their results are exact. Every structure the application passes
// is read with its own declarations (platform/win32_types.h), so a layout
// mistake shows up here as wrong values.
//
//   fake::Runtime runtime;
//   sim::System system(runtime);
//   system.AddProcess({.id = 40, .name = "GameApp.exe"});
//   int32_t game = system.AddWindow({.processId = 40, .className = "Stage"});
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "contract/display_areas.h"
#include "contract/game_checks.h"
#include "platform/win32_types.h"
#include "runtime/user_input/user_input_record.h"
#include "tests/fake/fake_runtime.h"
#include "tests/fake/fault_log.h"

namespace velmora::sim {

struct Process {
  int32_t id = 0;
  int32_t parentId = 0;
  std::string name;       // szExeFile; longer than the field's 260 bytes is cut, without NUL
  std::string imagePath;  // szExePath of its first module
  bool openable = true;   // false: a module snapshot of it fails (a system process)
  bool elevated = false;  // its token is elevated (it runs as administrator)
  bool refusesQuery = false;  // opening it even for a limited query fails (core command kCoreProcessAccess)
};

struct Window {
  int32_t processId = 0;
  int32_t threadId = 0;  // 0: the process id + 1000
  std::string className;
  std::string title;
  bool visible = true;
  int32_t parent = 0;  // a child window when not 0; EnumWindows skips it
  win32_types::Rect rect{100, 100, 900, 700};
  bool topmost = false;
  // The rectangle read in the window's own DPI awareness, when the system
  // stretches the window (core command kCoreWindowRects); none: `rect`.
  std::optional<win32_types::Rect> ownRect;
  bool minimised = false;
  bool maximised = false;
};

struct KeyEvent {
  uint32_t type;
  uint16_t vk;
  uint16_t scan;
  uint32_t flags;
  uint32_t time;        // the stamp the application wrote
  uintptr_t extraInfo;
  int64_t sentAtTicks;  // virtual time of the SendInput call, in 100-ns ticks
  bool down() const { return (flags & win32_types::kKeyEventKeyUp) == 0; }
  bool extended() const { return (flags & win32_types::kKeyEventExtendedKey) != 0; }
};

struct Dispatched {
  uint32_t threadId;
  uint32_t message;
  int64_t atTicks;
};

// Ways a call can be made to fail.
struct Failures {
  bool processSnapshot = false;  // CreateToolhelp32Snapshot(process) -> INVALID_HANDLE_VALUE
  bool createTimer = false;      // CreateWaitableTimerA -> 0
  bool setTimer = false;         // SetWaitableTimer -> FALSE
  bool wait = false;             // MsgWaitForMultipleObjects -> WAIT_FAILED
  // GetWindowRect's 32-bit BOOL comes back with garbage in the upper half of
  // the word, as a 64-bit register may hold it.
  bool dirtyUpperHalf = false;
};

class System {
 public:
  explicit System(fake::Runtime& runtime);

  // Processes, in snapshot order.
  void AddProcess(Process process);
  void RemoveProcess(int32_t id);
  // Runs after Process32First/Next hands out a process (to end it before
  // the application reads its path).
  std::function<void(int32_t processId)> afterProcessEntry;

  // Windows. A new window goes to the bottom of the z-order (EnumWindows
  // reports the top first); returns its handle.
  int32_t AddWindow(Window window);
  void DestroyWindow(int32_t window);
  // Changes a live window's fields (moved, hidden, ...).
  void ChangeWindow(int32_t window, const std::function<void(Window&)>& change);
  void RaiseToTop(int32_t window);
  std::optional<Window> WindowOf(int32_t window) const;
  std::vector<int32_t> ZOrder() const;  // top-level windows, top first
  int32_t Foreground() const;
  void MakeForeground(int32_t window);  // as the user clicking it
  int32_t ActiveWindow() const;
  // The window's thread handles no message from now until `untilMs` (a game
  // that hangs). A call that waits for that thread returns only once it
  // answers, on the virtual clock: SetWindowPos without SWP_ASYNCWINDOWPOS
  // (posted with it: done when the thread answers) and SetActiveWindow
  // through an attached input queue. Core command kCoreWindowAnswers waits
  // at most its time-out, and not at all once the thread has hung for 5 s,
  // as the system then calls it hung.
  void HangWindowThread(int32_t window, int64_t untilMs);
  // Runs before the enumeration callback sees each window (to destroy or
  // hide one mid-enumeration).
  std::function<void(int32_t window)> beforeEnumerate;
  // Runs between the two readings of a window's rectangle (to close it
  // while it is read).
  std::function<void(int32_t window)> betweenRectReads;
  // The monitor every window is on (for a window covering it).
  win32_types::Rect monitor{0, 0, 1920, 1080};

  // Whether the helper's own token is elevated (core command kCoreProcessAccess).
  bool helperElevated = false;

  // Monitors and their work areas (core command kCoreDisplayAreas), the
  // primary one first; until a test sets others, one 1920 × 1080 monitor
  // with a 40-pixel taskbar along its bottom. Set them again to add,
  // remove or change monitors while the program runs.
  void SetDisplays(std::vector<DisplayArea> displays);
  // One of the runtime's windows (a window identifier of the forms) open as
  // the simulated window `handle`: core command kCoreWindowHandle answers
  // with it while that window lives.
  void OpenOwnWindow(uint32_t windowId, int32_t handle);
  // Taskbar flashes asked for (window identifiers) and toggle sounds (true:
  // on), in order (core commands kCoreFlashWindow, kCoreToggleSound).
  std::vector<uint32_t> Flashes() const;
  std::vector<bool> Sounds() const;

  // Threads: every std::thread gets a thread id the first time it calls in.
  uint32_t CurrentThreadId();
  std::set<std::pair<uint32_t, uint32_t>> Attachments() const;

  // Keyboard.
  std::vector<KeyEvent> Keys() const;
  // GetAsyncKeyState answers 0x8000 while a key is down, plus 1 when it
  // went down since the previous query of that key (a query clears it).
  // While someone watches the runtime's record of the user's input (core
  // command kCoreWatchUserInput), every key, button and pointer event, the
  // user's and SendInput's, also reaches it as raw input and stamps it (core
  // command kCoreUserInput), the program's tagged keys left out.
  bool KeyDown(int vk) const;
  // As the user pressing or releasing a key or a mouse button (VK_LBUTTON,
  // VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2).
  void SetKeyDown(int vk, bool down);
  // As the user moving the pointer or turning the wheel.
  void MovePointer();
  // A key or button event the record's source never delivers (a release on
  // another desktop, one another program swallowed); the system still takes
  // it as input.
  void SetKeyDownUnseen(int vk, bool down);
  // The system took the record's source away without a word: from now on no
  // event reaches it, while the system goes on taking input.
  bool inputSourceLost = false;
  // Readers watching the record now.
  int InputWatchers() const;
  // Runs after each event SendInput inserts (to turn a switch off after N).
  std::function<void(const KeyEvent&)> afterKey;

  // Time. The virtual clock starts at `startMs` milliseconds after boot.
  int64_t NowTicks() const;
  int64_t NowMs() const { return NowTicks() / 10000; }
  void SetNowMs(int64_t ms);
  // Runs `action` once the clock reaches `ms` (on the thread that moves it).
  void At(int64_t ms, std::function<void()> action);
  // Arms and due times of the timers, in creation order.
  struct TimerRecord {
    intptr_t handle;
    std::vector<int64_t> arms;  // the due times passed to SetWaitableTimer
    bool closed = false;
  };
  std::vector<TimerRecord> Timers() const;

  // Message queues and the runtime's pump step.
  void PostThreadMessage(uint32_t threadId, uint32_t message);
  std::vector<Dispatched> DispatchedMessages() const;

  // Screen pixels as COLORREF (0x00BBGGRR); unset pixels are black.
  void SetPixel(int32_t x, int32_t y, uint32_t colour);

  // Handles (snapshots, timers) not closed yet, and misuse seen.
  int OpenHandles() const;
  std::vector<std::string> Faults() const { return faults_.All(); }

  Failures fail;

 private:
  struct Snapshot {
    std::vector<Process> processes;
    size_t next = 0;
    std::optional<Process> module;
  };
  struct Timer {
    std::optional<int64_t> dueAt;  // absolute ticks while armed
  };

  intptr_t NewHandle();
  void Install(fake::Runtime& runtime);
  void AdvanceTo(int64_t ticks, std::unique_lock<std::recursive_mutex>& lock);
  const Window* Live(int32_t window) const;
  uint32_t ThreadOf(const Window& window) const;
  void Fault(std::string text) { faults_.Add(std::move(text)); }

  intptr_t CreateSnapshot(uint32_t flags, int32_t processId);
  // The open snapshot `handle` names, its entry's size checked as the
  // system checks it; null (and a fault) otherwise. Under the lock.
  Snapshot* OpenSnapshot(intptr_t handle, const char* call, const char* entryName, uint32_t entrySize,
                         size_t expectedSize);
  intptr_t ProcessFirstOrNext(intptr_t handle, win32_types::ProcessEntry32* entry, bool first);
  intptr_t FillProcessEntry(intptr_t handle, win32_types::ProcessEntry32* entry, bool first);
  intptr_t ModuleFirst(intptr_t handle, win32_types::ModuleEntry32* entry);
  intptr_t CloseHandle(intptr_t handle);
  intptr_t EnumWindows(intptr_t callback, intptr_t argument);
  int32_t ProcessAccessOf(int32_t window);
  bool ReadWindowRects(int32_t window, WindowRects& rects);
  intptr_t CopyText(int32_t window, char* buffer, int32_t count, bool title);
  intptr_t SetWindowPos(int32_t window, intptr_t insertAfter, win32_types::Point at, win32_types::Point size, uint32_t flags);
  intptr_t AttachThreadInput(uint32_t from, uint32_t to, bool attach);
  intptr_t SetActive(int32_t window);
  // Under the lock: the window's thread answers (now, or after the virtual
  // clock has moved to the end of its hang).
  void WaitForThreadOf(const Window& window, std::unique_lock<std::recursive_mutex>& lock);
  std::optional<int64_t> HungUntil(const Window& window) const;  // under the lock; ticks
  bool WindowAnswers(int32_t window, int64_t ms);
  bool ShowWindowInFront(int32_t window);
  intptr_t SetForeground(int32_t window);
  intptr_t MapVirtualKey(uint32_t code, uint32_t type);
  intptr_t AsyncKeyState(int vk);
  void PressOrRelease(int vk, bool down);
  void PassToRecord(int vk, bool down, uintptr_t extraInfo);
  intptr_t SendInput(uint32_t count, const win32_types::Input* inputs, int32_t size);
  intptr_t SetTimer(intptr_t handle, const int64_t* due, int32_t period);
  intptr_t MsgWait(uint32_t count, const intptr_t* handles, uint32_t timeout, uint32_t mask);
  void Pause(int64_t ms);
  void Pump();

  fake::Runtime& runtime_;
  mutable std::recursive_mutex mutex_;
  std::vector<Process> processes_;
  std::map<int32_t, Window> windows_;
  std::vector<int32_t> zOrder_;
  int32_t nextWindow_ = 0x10010;
  int32_t foreground_ = 0;
  int32_t active_ = 0;
  std::map<std::thread::id, uint32_t> threadIds_;
  uint32_t nextThreadId_ = 0x200;
  std::set<std::pair<uint32_t, uint32_t>> attached_;
  std::map<uint32_t, std::pair<int64_t, int64_t>> hangs_;  // thread -> hang's start and end, in ticks
  std::vector<KeyEvent> keys_;
  std::set<int> keysDown_;
  std::set<int> pressedSinceQuery_;
  runtime::UserInputRecord userInput_;
  int inputWatchers_ = 0;
  int64_t lastInputTicks_ = 0;  // the system's latest input, from any source
  int64_t now_ = 0;
  std::multimap<int64_t, std::function<void()>> actions_;
  std::map<intptr_t, Snapshot> snapshots_;
  std::map<intptr_t, Timer> timers_;
  std::vector<TimerRecord> timerRecords_;
  intptr_t nextHandle_ = 0x100;
  std::map<uint32_t, std::vector<uint32_t>> queues_;
  std::vector<Dispatched> dispatched_;
  std::map<std::pair<int32_t, int32_t>, uint32_t> pixels_;
  std::vector<DisplayArea> displays_{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}};
  std::map<uint32_t, int32_t> ownWindows_;
  std::vector<uint32_t> flashes_;
  std::vector<bool> sounds_;
  fake::FaultLog faults_;
};

// The US keyboard layout's answers to MapVirtualKeyA for the keys the tests
// use: scan code (MAPVK_VK_TO_VSC) and character (MAPVK_VK_TO_CHAR).
uint32_t UsScanCode(uint32_t vk);
uint32_t UsCharacter(uint32_t vk);

}  // namespace velmora::sim
