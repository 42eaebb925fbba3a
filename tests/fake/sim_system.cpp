/*
 * Simulates Windows on a virtual clock: processes and their snapshots, windows with a z-order, the
 * foreground and active window, hung window threads, keyboard and mouse state fed to a user-input
 * record, waitable timers, thread message queues and screen pixels. Install points the runtime's
 * operating-system numbers and core and library commands at members, most of which take the
 * recursive mutex_. Time never passes on its own: now_, in 100-nanosecond ticks, moves only in
 * AdvanceTo, which Pause, MsgWait and waits on a hung window's thread call, running actions
 * scheduled by At or by a posted SetWindowPos in time order with the lock released. Test hooks
 * such as afterKey, beforeEnumerate, betweenRectReads and afterProcessEntry run outside the lock,
 * and requests a real system would refuse are recorded through Fault.
 */
#include "tests/fake/sim_system.h"

#include <algorithm>
#include <cstring>

#include "tests/fake/copy_under.h"

namespace velmora::sim {
namespace {

// Ticks are 100 ns, the unit of SetWaitableTimer due times: 5 ms is 50000 ticks.
constexpr int64_t kTicksPerMs = 10000;
// The one device context GetDC hands out; GetPixel answers only for it.
constexpr intptr_t kScreenDc = 0x5000;

template <class T>
T* As(intptr_t word) {
  return reinterpret_cast<T*>(word);
}

// Copies `text` into a fixed field: cut to the field, NUL-terminated only when
// it is shorter than the field (a full field shows how a reader copes).
void CopyField(char* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  // A text as long as the field or longer fills it with no terminating NUL.
  std::memcpy(field, text.data(), std::min(size, text.size()));
}

std::string FileName(const std::string& path) {
  // The part after the last backslash or slash, or the whole path when it has neither:
  // "dir/game.exe" gives "game.exe".
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Scan codes of a US layout for the virtual keys handled here; any other key gives 0.
uint32_t UsScanCode(uint32_t vk) {
  switch (vk) {
    case 0x08: return 0x0E;  // backspace
    case 0x09: return 0x0F;  // tab
    case 0x0D: return 0x1C;  // return
    case 0x1B: return 0x01;  // escape
    case 0x20: return 0x39;  // space
    case 0x25: return 0x4B;  // left
    case 0x26: return 0x48;  // up
    case 0x27: return 0x4D;  // right
    case 0x28: return 0x50;  // down
    case 0x70: case 0x71: case 0x72: case 0x73: case 0x74: case 0x75: case 0x76: case 0x77: case 0x78: case 0x79:
      // F1 to F10 are consecutive: F3, 0x72, gives 0x3B + 2 = 0x3D.
      return 0x3B + (vk - 0x70);  // F1..F10
    case 0x7A: return 0x57;  // F11
    case 0x7B: return 0x58;  // F12
    case 0xDE: return 0x28;  // quote (a dead key on some layouts)
  }
  if (vk >= 'A' && vk <= 'Z') {
    static const uint8_t kLetters[] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                       0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    // The table is indexed by the letter's distance from 'A', so 'C' reads entry 2.
    return kLetters[vk - 'A'];
  }
  // Digits '1' to '9' give 0x02 to 0x0A, and '0' follows at 0x0B.
  if (vk >= '1' && vk <= '9') return 0x02 + (vk - '1');
  if (vk == '0') return 0x0B;
  return 0;
}

// The character MapVirtualKey reports for a key: control keys and space their code, letters and
// digits themselves, a dead key with its top bit set, others 0.
uint32_t UsCharacter(uint32_t vk) {
  switch (vk) {
    case 0x08: return 8;
    case 0x09: return 9;
    case 0x0D: return 13;
    case 0x1B: return 27;
    case 0x20: return 32;
    case 0xDE: return 0x80000027;  // a dead key: top bit set
  }
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;  // capitals, as Windows reports them
  return 0;
}

System::System(fake::Runtime& runtime) : runtime_(runtime) { Install(runtime); }

void System::Install(fake::Runtime& runtime) {
  // Wraps each typed lambda so its result becomes the intptr_t the runtime expects; `a` is the
  // span of argument words.
  auto on = [&](DllCommand command, auto function) {
    runtime.SetDll(command, [this, function](std::span<const intptr_t> a) -> intptr_t { return function(a); });
  };
  on(kDllCreateToolhelp32Snapshot, [this](auto a) { return CreateSnapshot(a[0], a[1]); });
  on(kDllProcess32First, [this](auto a) { return ProcessFirstOrNext(a[0], As<win32_types::ProcessEntry32>(a[1]), true); });
  on(kDllProcess32Next, [this](auto a) { return ProcessFirstOrNext(a[0], As<win32_types::ProcessEntry32>(a[1]), false); });
  on(kDllModule32First, [this](auto a) { return ModuleFirst(a[0], As<win32_types::ModuleEntry32>(a[1])); });
  on(kDllCloseHandle, [this](auto a) { return CloseHandle(a[0]); });
  on(kDllEnumWindows, [this](auto a) { return EnumWindows(a[0], a[1]); });
  on(kDllIsWindowVisible, [this](auto a) -> intptr_t {
    std::lock_guard lock(mutex_);
    // An unknown window reads as not visible.
    const Window* window = Live(static_cast<int32_t>(a[0]));
    return window && window->visible;
  });
  on(kDllGetWindowTextA, [this](auto a) { return CopyText(a[0], As<char>(a[1]), a[2], true); });
  on(kDllGetClassNameA, [this](auto a) { return CopyText(a[0], As<char>(a[1]), a[2], false); });
  // The process id is written only through a non-null pointer; the result is the window's thread
  // from ThreadOf, or 0 for an unknown window.
  on(kDllGetWindowThreadProcessId, [this](auto a) -> intptr_t {
    std::lock_guard lock(mutex_);
    const Window* window = Live(static_cast<int32_t>(a[0]));
    if (!window) return 0;
    if (a[1]) *As<uint32_t>(a[1]) = static_cast<uint32_t>(window->processId);
    return ThreadOf(*window);
  });
  on(kDllSetWindowPos, [this](auto a) {
    return SetWindowPos(static_cast<int32_t>(a[0]), a[1], {static_cast<int32_t>(a[2]), static_cast<int32_t>(a[3])},
                        {static_cast<int32_t>(a[4]), static_cast<int32_t>(a[5])}, static_cast<uint32_t>(a[6]));
  });
  on(kDllGetWindowRect, [this](auto a) -> intptr_t {
    std::lock_guard lock(mutex_);
    const Window* window = Live(static_cast<int32_t>(a[0]));
    // With fail.dirtyUpperHalf set, the BOOL result carries set upper 32 bits, so success returns
    // the pattern with the low bit 1 and failure returns the pattern alone; a caller must test
    // only the low 32 bits.
    const intptr_t garbage = fail.dirtyUpperHalf ? static_cast<intptr_t>(0xA5A5A5A5ull << 32) : 0;
    if (!window) return garbage;
    *As<win32_types::Rect>(a[1]) = window->rect;
    return garbage | 1;
  });
  on(kDllClientToScreen, [this](auto a) -> intptr_t {
    std::lock_guard lock(mutex_);
    const Window* window = Live(static_cast<int32_t>(a[0]));
    // Client coordinates are offset by the window's top-left corner, so the client origin here is
    // the window origin.
    if (!window) return 0;
    auto* point = As<win32_types::Point>(a[1]);
    point->x += window->rect.left;
    point->y += window->rect.top;
    return 1;
  });
  on(kDllGetDC, [](auto) -> intptr_t { return kScreenDc; });
  on(kDllReleaseDC, [](auto) -> intptr_t { return 1; });
  on(kDllGetPixel, [this](auto a) -> intptr_t {
    std::lock_guard lock(mutex_);
    if (a[0] != kScreenDc) return 0xFFFFFFFF;  // CLR_INVALID
    const auto found = pixels_.find({static_cast<int32_t>(a[1]), static_cast<int32_t>(a[2])});
    // A pixel never set reads black.
    return found == pixels_.end() ? 0 : found->second;
  });
  on(kDllGetCurrentThreadId, [this](auto) -> intptr_t { return CurrentThreadId(); });
  on(kDllAttachThreadInput, [this](auto a) {
    return AttachThreadInput(static_cast<uint32_t>(a[0]), static_cast<uint32_t>(a[1]), a[2] != 0);
  });
  on(kDllSetActiveWindow, [this](auto a) { return SetActive(static_cast<int32_t>(a[0])); });
  on(kDllSetForegroundWindow, [this](auto a) { return SetForeground(static_cast<int32_t>(a[0])); });
  on(kDllMapVirtualKeyA, [this](auto a) { return MapVirtualKey(static_cast<uint32_t>(a[0]), static_cast<uint32_t>(a[1])); });
  on(kDllSendInput, [this](auto a) {
    return SendInput(static_cast<uint32_t>(a[0]), As<const win32_types::Input>(a[1]), static_cast<int32_t>(a[2]));
  });
  on(kDllGetAsyncKeyState, [this](auto a) { return AsyncKeyState(static_cast<int>(a[0])); });
  on(kDllCreateWaitableTimerA, [this](auto a) -> intptr_t {
    std::lock_guard lock(mutex_);
    // a[1] is the manual-reset flag; such a timer is still created after the fault, unless
    // fail.createTimer refuses.
    if (a[1] != 0) Fault("CreateWaitableTimerA: a manual-reset timer");
    if (fail.createTimer) return 0;
    const intptr_t handle = NewHandle();
    timers_[handle] = {};
    // The record outlives the timer so Timers() can show its arms and closing.
    timerRecords_.push_back({handle, {}, false});
    return handle;
  });
  on(kDllSetWaitableTimer, [this](auto a) { return SetTimer(a[0], As<const int64_t>(a[1]), static_cast<int32_t>(a[2])); });
  on(kDllMsgWaitForMultipleObjects, [this](auto a) {
    // The wait-all flag in a[2] is not read; a[4] is the wake mask.
    return MsgWait(static_cast<uint32_t>(a[0]), As<const intptr_t>(a[1]), static_cast<uint32_t>(a[3]),
                   static_cast<uint32_t>(a[4]));
  });

  runtime.SetCore(kCoreUserInput, [this](std::span<const Arg> args) -> int64_t {
    auto* state = static_cast<UserInputState*>(const_cast<void*>(fake::PointerOf(args[0])));
    // What the system says of its input: GetLastInputInfo and the buttons'
    // key state (the high bit only).
    struct Witness final : runtime::InputWitness {
      System& system;
      explicit Witness(System& s) : system(s) {}
      // Last input time in milliseconds from the tick count: 25000000 ticks read 2500 ms.
      uint32_t LastInputMs() override { return static_cast<uint32_t>(system.lastInputTicks_ / 10000); }
      bool ButtonDown(uint32_t button) override {
        // Left, right, middle and X1 map to virtual keys 1, 2, 4 and 5; any other button reads as
        // key 6.
        const int vk = button == kButtonLeft ? 0x01 : button == kButtonRight ? 0x02 : button == kButtonMiddle ? 0x04
                       : button == kButtonX1 ? 0x05 : 0x06;
        return system.keysDown_.count(vk) != 0;
      }
    } witness(*this);
    // The witness reads keysDown_ without a lock of its own, so it is used only inside Read while
    // this lock is held.
    std::lock_guard lock(mutex_);
    userInput_.Read(*state, static_cast<uint32_t>(NowMs()), witness);
    return (state->flags & kInputFromEvents) != 0 ? 1 : 0;
  });
  runtime.SetCore(kCoreWatchUserInput, [this](std::span<const Arg> args) -> int64_t {
    std::lock_guard lock(mutex_);
    // Starts and stops nest: only the first start seeds the record and only the last stop switches
    // it off events.
    if (args[0].value != 0) {
      if (inputWatchers_++ == 0) {
        uint32_t held = 0;
        const int buttons[] = {0x01, 0x02, 0x04, 0x05, 0x06};
        for (int i = 0; i < 5; ++i) {
          // Held mouse buttons become bits in the order left, right, middle, X1, X2, e.g. left and
          // X1 held give 0b1001, 9.
          if (keysDown_.count(buttons[i]) != 0) held |= 1u << i;
        }
        userInput_.Start(held, static_cast<uint32_t>(NowMs()));
        userInput_.SetFromEvents(true);
      }
    } else if (inputWatchers_ == 0) {
      Fault("kCoreWatchUserInput stopped more often than started");
    } else if (--inputWatchers_ == 0) {
      userInput_.SetFromEvents(false);
    }
    return inputWatchers_ > 0 ? 1 : 0;
  });
  runtime.SetCore(kCoreSwitchOffEvent, [&runtime](std::span<const Arg> a) -> int64_t {
    return runtime.SwitchOffEvent(static_cast<uint32_t>(a[0].value), static_cast<uint32_t>(a[1].value));
  });
  runtime.SetCore(kCoreWindowAnswers, [this](std::span<const Arg> args) -> int64_t {
    return WindowAnswers(static_cast<int32_t>(args[0].value), static_cast<int32_t>(args[1].value));
  });
  runtime.SetCore(kCoreShowWindowInFront, [this](std::span<const Arg> args) -> int64_t {
    return ShowWindowInFront(static_cast<int32_t>(args[0].value));
  });
  runtime.SetCore(kCoreForegroundWindow, [this](std::span<const Arg>) -> int64_t { return Foreground(); });
  runtime.SetCore(kCoreProcessAccess, [this](std::span<const Arg> args) -> int64_t {
    return ProcessAccessOf(static_cast<int32_t>(args[0].value));
  });
  runtime.SetCore(kCoreWindowRects, [this](std::span<const Arg> args) -> int64_t {
    auto* rects = static_cast<WindowRects*>(const_cast<void*>(fake::PointerOf(args[1])));
    return ReadWindowRects(static_cast<int32_t>(args[0].value), *rects);
  });
  runtime.SetCore(kCoreDisplayAreas, [this](std::span<const Arg> args) -> int64_t {
    auto* areas = static_cast<DisplayAreas*>(const_cast<void*>(fake::PointerOf(args[0])));
    std::lock_guard lock(mutex_);
    areas->count = 0;
    // Areas past kMaxDisplayAreas are dropped; the result is how many were written.
    for (const DisplayArea& area : displays_) {
      if (areas->count < kMaxDisplayAreas) areas->areas[areas->count++] = area;
    }
    return areas->count;
  });
  runtime.SetCore(kCoreWindowHandle, [this](std::span<const Arg> args) -> int64_t {
    std::lock_guard lock(mutex_);
    const auto found = ownWindows_.find(args[0].value);
    // A window id maps to the handle given by OpenOwnWindow, or 0 when none was given or that
    // window is gone.
    return found != ownWindows_.end() && Live(found->second) ? found->second : 0;
  });
  runtime.SetCore(kCoreFlashWindow, [this](std::span<const Arg> args) -> int64_t {
    std::lock_guard lock(mutex_);
    flashes_.push_back(args[0].value);
    return 0;
  });
  runtime.SetCore(kCoreToggleSound, [this](std::span<const Arg> args) -> int64_t {
    std::lock_guard lock(mutex_);
    sounds_.push_back(args[0].value != 0);
    return 0;
  });
  runtime.SetCore(kCoreTickCount, [this](std::span<const Arg>) -> int64_t { return static_cast<int32_t>(NowMs()); });
  runtime.SetCore(kCorePumpMessages, [this](std::span<const Arg>) -> int64_t {
    Pump();
    return 0;
  });
  // Shared by the core pause and the special library's pause; no argument means a zero pause.
  auto pause = [this](std::span<const Arg> args) -> int64_t {
    Pause(args.empty() ? 0 : static_cast<int32_t>(args[0].value));
    return 0;
  };
  runtime.SetCore(kCorePause, pause);
  runtime.SetLibrary(kLibrarySpecial, kSpecialPause, pause);
}

// Processes -----------------------------------------------------------------

void System::AddProcess(Process process) {
  std::lock_guard lock(mutex_);
  processes_.push_back(std::move(process));
}

void System::RemoveProcess(int32_t id) {
  std::lock_guard lock(mutex_);
  // Removes every process with that id; snapshots already taken keep their copies.
  std::erase_if(processes_, [id](const Process& p) { return p.id == id; });
}

intptr_t System::CreateSnapshot(uint32_t flags, int32_t processId) {
  std::lock_guard lock(mutex_);
  Snapshot snapshot;
  // A process snapshot copies the list as it stands, so later changes do not show in it.
  if (flags & win32_types::kSnapProcess) {
    if (fail.processSnapshot) return win32_types::kInvalidHandle;
    snapshot.processes = processes_;
  }
  if (flags & win32_types::kSnapModule) {
    const auto found = std::find_if(processes_.begin(), processes_.end(),
                                    [processId](const Process& p) { return p.id == processId; });
    // A module snapshot needs the process to exist and be openable; both flags may be asked
    // together.
    if (found == processes_.end() || !found->openable) return win32_types::kInvalidHandle;
    snapshot.module = *found;
  }
  const intptr_t handle = NewHandle();
  snapshots_[handle] = std::move(snapshot);
  return handle;
}

intptr_t System::ProcessFirstOrNext(intptr_t handle, win32_types::ProcessEntry32* entry, bool first) {
  const intptr_t found = FillProcessEntry(handle, entry, first);
  // The hook runs after FillProcessEntry has released the lock, so it may change processes without
  // touching the snapshot being walked.
  if (found && afterProcessEntry) afterProcessEntry(static_cast<int32_t>(entry->th32ProcessID));
  return found;
}

// Called with mutex_ held; an unknown handle or a dwSize other than the structure's size is a
// fault and gives nullptr.
System::Snapshot* System::OpenSnapshot(intptr_t handle, const char* call, const char* entryName, uint32_t entrySize,
                                       size_t expectedSize) {
  const auto found = snapshots_.find(handle);
  if (found == snapshots_.end()) {
    Fault(std::string(call) + " on a handle that is not an open snapshot");
    return nullptr;
  }
  if (entrySize != expectedSize) {
    Fault(std::string(entryName) + " with dwSize " + std::to_string(entrySize));
    return nullptr;
  }
  return &found->second;
}

intptr_t System::FillProcessEntry(intptr_t handle, win32_types::ProcessEntry32* entry, bool first) {
  std::lock_guard lock(mutex_);
  Snapshot* open = OpenSnapshot(handle, "Process32First/Next", "PROCESSENTRY32", entry->dwSize, sizeof *entry);
  if (!open) return 0;
  Snapshot& snapshot = *open;
  // First restarts the walk; Next continues from the cursor, and past the end the call returns 0.
  if (first) snapshot.next = 0;
  if (snapshot.next >= snapshot.processes.size()) return 0;
  const Process& process = snapshot.processes[snapshot.next++];
  // Every byte after dwSize is first filled with a pattern that the fields set below overwrite, so
  // only bytes none of them covers keep it.
  std::memset(reinterpret_cast<char*>(entry) + sizeof entry->dwSize, 0xCC, sizeof *entry - sizeof entry->dwSize);
  entry->cntUsage = 0;
  entry->th32ProcessID = static_cast<uint32_t>(process.id);
  entry->th32DefaultHeapID = 0;
  entry->th32ModuleID = 0;
  entry->cntThreads = 1;
  entry->th32ParentProcessID = static_cast<uint32_t>(process.parentId);
  entry->pcPriClassBase = 8;
  entry->dwFlags = 0;
  CopyField(entry->szExeFile, sizeof entry->szExeFile, process.name);
  return 1;
}

intptr_t System::ModuleFirst(intptr_t handle, win32_types::ModuleEntry32* entry) {
  std::lock_guard lock(mutex_);
  const Snapshot* open = OpenSnapshot(handle, "Module32First", "MODULEENTRY32", entry->dwSize, sizeof *entry);
  // A snapshot taken without the module flag has no module to report.
  if (!open || !open->module) return 0;
  const Process& process = *open->module;
  // Only the process id and the two names are written; other fields keep what the caller had.
  entry->th32ProcessID = static_cast<uint32_t>(process.id);
  CopyField(entry->szModule, sizeof entry->szModule, FileName(process.imagePath));
  CopyField(entry->szExePath, sizeof entry->szExePath, process.imagePath);
  return 1;
}

intptr_t System::CloseHandle(intptr_t handle) {
  std::lock_guard lock(mutex_);
  // Snapshots are tried first, then timers; any other handle is a fault.
  if (snapshots_.erase(handle)) return 1;
  if (timers_.erase(handle)) {
    for (TimerRecord& record : timerRecords_) {
      if (record.handle == handle) record.closed = true;
    }
    return 1;
  }
  Fault("CloseHandle of a handle that is not open: " + std::to_string(handle));
  return 0;
}

// Windows -------------------------------------------------------------------

int32_t System::AddWindow(Window window) {
  std::lock_guard lock(mutex_);
  // Handles step by 2 from nextWindow_.
  const int32_t handle = nextWindow_;
  nextWindow_ += 2;
  // Only top-level windows (parent 0) enter the z-order.
  const bool topLevel = window.parent == 0;
  const bool topmost = window.topmost;
  windows_[handle] = std::move(window);
  if (topLevel) {
    // Below every window of its band.
    auto end = topmost ? std::find_if(zOrder_.begin(), zOrder_.end(), [&](int32_t w) { return !windows_[w].topmost; })
                       : zOrder_.end();
    // A topmost window goes before the first non-topmost one, others at the end: with [T1, N1], a
    // new topmost T2 gives [T1, T2, N1].
    zOrder_.insert(end, handle);
  }
  return handle;
}

void System::DestroyWindow(int32_t window) {
  std::lock_guard lock(mutex_);
  windows_.erase(window);
  std::erase(zOrder_, window);
  // Foreground and active are cleared when they name the destroyed window.
  if (foreground_ == window) foreground_ = 0;
  if (active_ == window) active_ = 0;
}

void System::SetDisplays(std::vector<DisplayArea> displays) {
  std::lock_guard lock(mutex_);
  displays_ = std::move(displays);
}

void System::OpenOwnWindow(uint32_t windowId, int32_t handle) {
  std::lock_guard lock(mutex_);
  ownWindows_[windowId] = handle;
}

std::vector<uint32_t> System::Flashes() const { return fake::CopyUnder(mutex_, flashes_); }
std::vector<bool> System::Sounds() const { return fake::CopyUnder(mutex_, sounds_); }

void System::ChangeWindow(int32_t window, const std::function<void(Window&)>& change) {
  std::lock_guard lock(mutex_);
  const auto found = windows_.find(window);
  if (found == windows_.end()) {
    Fault("a change of a window that does not exist");
    return;
  }
  // The change runs under the lock; a changed topmost flag does not move the window in zOrder_.
  change(found->second);
}

void System::RaiseToTop(int32_t window) {
  std::lock_guard lock(mutex_);
  const Window* raised = Live(window);
  if (!raised || raised->parent != 0) return;
  std::erase(zOrder_, window);
  // A topmost window goes to the very front; any other to the front of the non-topmost band,
  // behind every topmost one. Children and unknown windows stay put.
  auto at = raised->topmost ? zOrder_.begin()
                            : std::find_if(zOrder_.begin(), zOrder_.end(), [&](int32_t w) { return !windows_[w].topmost; });
  zOrder_.insert(at, window);
}

std::optional<Window> System::WindowOf(int32_t window) const {
  std::lock_guard lock(mutex_);
  const Window* found = Live(window);
  // Returns a copy, usable after the lock is released.
  return found ? std::optional<Window>(*found) : std::nullopt;
}

std::vector<int32_t> System::ZOrder() const { return fake::CopyUnder(mutex_, zOrder_); }

int32_t System::Foreground() const { return fake::CopyUnder(mutex_, foreground_); }

void System::MakeForeground(int32_t window) { SetForeground(window); }

int32_t System::ActiveWindow() const { return fake::CopyUnder(mutex_, active_); }

// Caller must hold mutex_; the pointer holds only while the window is not erased.
const Window* System::Live(int32_t window) const {
  const auto found = windows_.find(window);
  return found == windows_.end() ? nullptr : &found->second;
}

uint32_t System::ThreadOf(const Window& window) const {
  // Windows without a thread id share one per process: process 42 gives thread 1042.
  return static_cast<uint32_t>(window.threadId ? window.threadId : window.processId + 1000);
}

intptr_t System::EnumWindows(intptr_t callback, intptr_t argument) {
  using Callback = int32_t(VELMORA_CALLBACK*)(intptr_t, intptr_t);
  // Walks a copy of the z-order taken before the first callback, so beforeEnumerate may add or
  // destroy windows without disturbing the walk.
  const std::vector<int32_t> order = ZOrder();
  for (int32_t window : order) {
    if (beforeEnumerate) beforeEnumerate(window);
    // A callback result of 0 stops the walk; the call itself always reports success.
    if (!As<std::remove_pointer_t<Callback>>(callback)(window, argument)) break;
  }
  return 1;
}

intptr_t System::CopyText(int32_t window, char* buffer, int32_t count, bool title) {
  std::lock_guard lock(mutex_);
  const Window* found = Live(window);
  // A non-positive count leaves the buffer untouched; an unknown window gets an empty string.
  if (count <= 0) return 0;
  if (!found) {
    buffer[0] = '\0';
    return 0;
  }
  const std::string& text = title ? found->title : found->className;
  // Text is cut to count - 1 characters: "abcdefg" with count 5 gives "abcd" and returns 4.
  const size_t length = std::min(text.size(), static_cast<size_t>(count - 1));
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return static_cast<intptr_t>(length);
}

intptr_t System::SetWindowPos(int32_t window, intptr_t insertAfter, win32_types::Point at, win32_types::Point size,
                              uint32_t flags) {
  std::unique_lock lock(mutex_);
  const Window* found = Live(window);
  if (!found) return 0;
  const std::optional<int64_t> hung = HungUntil(*found);
  // On a hung thread an asynchronous call is posted: it runs at the hang's end without the async
  // flag and returns 1 at once.
  if (hung && (flags & win32_types::kSwpAsyncWindowPos)) {
    // Posted: the window's thread makes the change once it answers again.
    actions_.emplace(*hung, [=, this] { SetWindowPos(window, insertAfter, at, size, flags & ~win32_types::kSwpAsyncWindowPos); });
    return 1;
  }
  // A synchronous call waits in virtual time for the thread to answer; actions run meanwhile may
  // destroy the window, hence the fresh lookup.
  WaitForThreadOf(*found, lock);
  const auto live = windows_.find(window);
  if (live == windows_.end()) return 0;
  win32_types::Rect& rect = live->second.rect;
  if (!(flags & win32_types::kSwpNoMove)) {
    // A move keeps the size: {10, 10, 110, 60} moved to (200, 300) becomes {200, 300, 300, 350},
    // and a size of (50, 40) then makes it {200, 300, 250, 340}.
    rect = {at.x, at.y, at.x + rect.right - rect.left, at.y + rect.bottom - rect.top};
  }
  if (!(flags & win32_types::kSwpNoSize)) {
    rect.right = rect.left + size.x;
    rect.bottom = rect.top + size.y;
  }
  // SWP_NOZORDER; when clear, topmost and non-topmost inserts change the band and any other
  // insert-after value only raises within it.
  constexpr uint32_t kNoZOrder = 0x4;
  if (!(flags & kNoZOrder)) {
    if (insertAfter == win32_types::kHwndTopmost) live->second.topmost = true;
    if (insertAfter == win32_types::kHwndNotopmost) live->second.topmost = false;
    lock.unlock();
    RaiseToTop(window);
  }
  return 1;
}

int32_t System::ProcessAccessOf(int32_t window) {
  std::lock_guard lock(mutex_);
  // The helper's elevation bit is added to every answer.
  const int32_t own = helperElevated ? kAccessHelperElevated : 0;
  const Window* found = Live(window);
  const auto process = found ? std::find_if(processes_.begin(), processes_.end(),
                                            [&](const Process& p) { return p.id == found->processId; })
                             : processes_.end();
  // A missing window, or a window whose process is not listed, reads as having no process.
  if (process == processes_.end()) return own | kAccessNoProcess;
  if (process->refusesQuery) return own | kAccessRefused;
  return own | (process->elevated ? kAccessGameElevated : 0);
}

bool System::ReadWindowRects(int32_t window, WindowRects& rects) {
  std::optional<Window> first = WindowOf(window);
  if (!first) return false;
  // The hook runs between two unlocked reads, so a test can change the window mid-read: the outer
  // rect and the monitor test use the first read, the own rect and the shape the second.
  if (betweenRectReads) betweenRectReads(window);
  std::optional<Window> second = WindowOf(window);
  if (!second) return false;
  // Without an ownRect the window's rect is used.
  const win32_types::Rect own = second->ownRect.value_or(second->rect);
  const win32_types::Rect& seen = first->rect;
  int32_t shape = (second->minimised ? kShapeMinimised : 0) | (second->maximised ? kShapeMaximised : 0);
  // Covers the monitor when the rect contains it entirely: {-8, -8, 1928, 1088} covers a {0, 0,
  // 1920, 1080} monitor.
  if (seen.left <= monitor.left && seen.top <= monitor.top && seen.right >= monitor.right &&
      seen.bottom >= monitor.bottom) {
    shape |= kShapeCoversMonitor;
  }
  rects = {{seen.left, seen.top, seen.right, seen.bottom}, {own.left, own.top, own.right, own.bottom}, shape};
  return true;
}

// Threads and activation ----------------------------------------------------

uint32_t System::CurrentThreadId() {
  std::lock_guard lock(mutex_);
  // Each real thread gets an id at its first call, stepping by 4 from nextThreadId_.
  auto [at, added] = threadIds_.try_emplace(std::this_thread::get_id(), nextThreadId_);
  if (added) nextThreadId_ += 4;
  return at->second;
}

std::set<std::pair<uint32_t, uint32_t>> System::Attachments() const { return fake::CopyUnder(mutex_, attached_); }

intptr_t System::AttachThreadInput(uint32_t from, uint32_t to, bool attach) {
  std::lock_guard lock(mutex_);
  bool known = false;
  // `to` must be a window's thread or an id already handed out; attaching a thread to itself is
  // refused.
  for (const auto& [handle, window] : windows_) known |= ThreadOf(window) == to;
  for (const auto& [id, number] : threadIds_) known |= number == to;
  if (from == to || !known) return 0;
  // Pairs are kept as given, from then to; attaching twice returns 0 the second time and detaching
  // returns 1 only for a present pair.
  if (attach) return attached_.insert({from, to}).second;
  return attached_.erase({from, to}) == 1;
}

void System::HangWindowThread(int32_t window, int64_t untilMs) {
  std::lock_guard lock(mutex_);
  const Window* found = Live(window);
  if (!found) {
    Fault("a hang of a window that does not exist");
    return;
  }
  // Hangs every window of that thread; stores the start tick and the end tick, e.g. untilMs 3000
  // gives 30000000. A new hang replaces the old one.
  hangs_[ThreadOf(*found)] = {now_, untilMs * kTicksPerMs};
}

std::optional<int64_t> System::HungUntil(const Window& window) const {
  const auto hang = hangs_.find(ThreadOf(window));
  // A hang whose end is at or before now_ no longer counts.
  if (hang == hangs_.end() || hang->second.second <= now_) return std::nullopt;
  return hang->second.second;
}

void System::WaitForThreadOf(const Window& window, std::unique_lock<std::recursive_mutex>& lock) {
  // Models a sent message: virtual time advances to the hang's end, running due actions with the
  // lock released, so the caller must look its window up again afterwards.
  if (const std::optional<int64_t> hung = HungUntil(window)) AdvanceTo(*hung, lock);
}

bool System::WindowAnswers(int32_t window, int64_t ms) {
  constexpr int64_t kCalledHungTicks = 5000 * kTicksPerMs;
  std::unique_lock lock(mutex_);
  const Window* found = Live(window);
  if (!found) return false;
  const std::optional<int64_t> hung = HungUntil(*found);
  if (!hung) return true;
  // A thread hung for five seconds or more since the hang began reads as not answering, with no
  // waiting.
  if (now_ - hangs_[ThreadOf(*found)].first >= kCalledHungTicks) return false;
  const int64_t giveUp = now_ + std::max<int64_t>(ms, 0) * kTicksPerMs;
  // Otherwise time advances until the hang ends or `ms` passes: hung from 0 to 2000 ms, asked at
  // 1000 ms with 500 ms, it advances to 1500 and returns false; with 1500 ms, it advances to 2000
  // and returns true.
  AdvanceTo(std::min(*hung, giveUp), lock);
  return *hung <= giveUp;
}

bool System::ShowWindowInFront(int32_t window) {
  {
    std::lock_guard lock(mutex_);
    const auto found = windows_.find(window);
    if (found == windows_.end()) return false;
    // The window is restored even if SetForeground then refuses it.
    found->second.minimised = false;
  }
  return SetForeground(window) != 0;
}

intptr_t System::SetActive(int32_t window) {
  // Taken before the lock, since CurrentThreadId locks on its own.
  const uint32_t caller = CurrentThreadId();
  std::unique_lock lock(mutex_);
  const Window* found = Live(window);
  if (!found) return 0;
  const uint32_t owner = ThreadOf(*found);
  // Only a window of the caller's own (or attached) input queue.
  if (owner != caller && !attached_.count({caller, owner})) return 0;
  // Activation is sent to the window's thread, and waits for it.
  if (owner != caller) {
    WaitForThreadOf(*found, lock);
    found = Live(window);
    if (!found) return 0;
  }
  const int32_t previous = active_;
  active_ = window;
  // Returns the previously active window, or the window itself when none was active, so success is
  // never 0.
  return previous ? previous : window;
}

intptr_t System::SetForeground(int32_t window) {
  {
    std::lock_guard lock(mutex_);
    const Window* found = Live(window);
    // Only a visible top-level window can come to the foreground; it also becomes active and is
    // raised, regardless of the calling thread or any hang.
    if (!found || !found->visible || found->parent != 0) return 0;
    foreground_ = window;
    active_ = window;
  }
  RaiseToTop(window);
  return 1;
}

// Keyboard --------------------------------------------------------------------

intptr_t System::MapVirtualKey(uint32_t code, uint32_t type) {
  if (type == win32_types::kMapVkToVsc) return UsScanCode(code);
  if (type == win32_types::kMapVkToChar) return UsCharacter(code);
  return 0;
}

intptr_t System::SendInput(uint32_t count, const win32_types::Input* inputs, int32_t size) {
  std::vector<KeyEvent> sent;
  {
    std::lock_guard lock(mutex_);
    // A record size other than the structure's is a fault and nothing is sent.
    if (size != static_cast<int32_t>(sizeof(win32_types::Input))) {
      Fault("SendInput with record size " + std::to_string(size));
      return 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
      const win32_types::Input& input = inputs[i];
      // Non-keyboard inputs are skipped but still counted in the result.
      if (input.type != win32_types::kInputKeyboard) continue;
      const KeyEvent event{input.type, input.ki.wVk, input.ki.wScan, input.ki.dwFlags, input.ki.time,
                           input.ki.dwExtraInfo, now_};
      keys_.push_back(event);
      PressOrRelease(event.vk, event.down());
      PassToRecord(event.vk, event.down(), event.extraInfo);
      sent.push_back(event);
    }
  }
  // afterKey runs after the lock is released, once per key in order, so the hook may call back
  // into the system.
  for (const KeyEvent& event : sent) {
    if (afterKey) afterKey(event);
  }
  return count;
}

std::vector<KeyEvent> System::Keys() const { return fake::CopyUnder(mutex_, keys_); }

bool System::KeyDown(int vk) const {
  std::lock_guard lock(mutex_);
  return keysDown_.count(vk) != 0;
}

void System::SetKeyDown(int vk, bool down) {
  std::lock_guard lock(mutex_);
  // As a user's own press: it reaches the input record with extra info 0.
  PressOrRelease(vk, down);
  PassToRecord(vk, down, 0);
}

void System::SetKeyDownUnseen(int vk, bool down) {
  std::lock_guard lock(mutex_);
  // Changes the key and the last input time but never reaches the input record.
  PressOrRelease(vk, down);
  lastInputTicks_ = now_;
}

void System::MovePointer() {
  std::lock_guard lock(mutex_);
  lastInputTicks_ = now_;
  // A pointer move reaches the record only while it is watched and its source is not lost.
  if (inputWatchers_ > 0 && !inputSourceLost) userInput_.OnMouse(0, true, 0, static_cast<uint32_t>(now_ / 10000));
}

int System::InputWatchers() const {
  std::lock_guard lock(mutex_);
  return inputWatchers_;
}

void System::PassToRecord(int vk, bool down, uintptr_t extraInfo) {
  // The last input time moves for every event, watched or not.
  lastInputTicks_ = now_;
  if (inputWatchers_ == 0 || inputSourceLost) return;
  const auto nowMs = static_cast<uint32_t>(now_ / 10000);
  uint32_t button = 0;
  switch (vk) {
    case 0x01: button = kButtonLeft; break;
    case 0x02: button = kButtonRight; break;
    case 0x04: button = kButtonMiddle; break;
    case 0x05: button = kButtonX1; break;
    case 0x06: button = kButtonX2; break;
    // Mouse virtual keys 1, 2, 4, 5 and 6 become button events; every other key, up or down, goes
    // to OnKey without its direction.
    default: userInput_.OnKey(extraInfo, nowMs); return;
  }
  userInput_.OnButton(button, down, extraInfo, nowMs);
}

void System::PressOrRelease(int vk, bool down) {
  if (down) {
    keysDown_.insert(vk);
    // The pressed mark outlives the release and is cleared only by AsyncKeyState.
    pressedSinceQuery_.insert(vk);
  } else {
    keysDown_.erase(vk);
  }
}

intptr_t System::AsyncKeyState(int vk) {
  std::lock_guard lock(mutex_);
  // 0x8000 while down, plus 1 if pressed since the last query of this key: press, release and
  // query give 1, a second query 0.
  return (keysDown_.count(vk) ? 0x8000 : 0) | (pressedSinceQuery_.erase(vk) ? 1 : 0);
}

// Time, timers and messages -------------------------------------------------------

int64_t System::NowTicks() const { return fake::CopyUnder(mutex_, now_); }

void System::SetNowMs(int64_t ms) {
  std::lock_guard lock(mutex_);
  // Sets the clock directly, without running due actions, and may move it backwards.
  now_ = ms * kTicksPerMs;
}

void System::At(int64_t ms, std::function<void()> action) {
  std::lock_guard lock(mutex_);
  // The action runs when any advance of the clock reaches that time.
  actions_.emplace(ms * kTicksPerMs, std::move(action));
}

// Caller holds `lock` on mutex_. Due actions run in time order, now_ set to each one's time first
// so it sees that time; the lock is released while each runs, and an action it schedules at or
// before `ticks` runs in the same call. The clock never moves backwards.
void System::AdvanceTo(int64_t ticks, std::unique_lock<std::recursive_mutex>& lock) {
  while (!actions_.empty() && actions_.begin()->first <= ticks) {
    auto next = actions_.begin();
    now_ = std::max(now_, next->first);
    std::function<void()> action = std::move(next->second);
    actions_.erase(next);
    lock.unlock();
    action();
    lock.lock();
  }
  now_ = std::max(now_, ticks);
}

std::vector<System::TimerRecord> System::Timers() const { return fake::CopyUnder(mutex_, timerRecords_); }

intptr_t System::SetTimer(intptr_t handle, const int64_t* due, int32_t period) {
  std::lock_guard lock(mutex_);
  const auto found = timers_.find(handle);
  if (found == timers_.end()) {
    Fault("SetWaitableTimer on a handle that is not an open timer");
    return 0;
  }
  for (TimerRecord& record : timerRecords_) {
    // Each arm is recorded before any refusal, so Timers() also shows arms that failed.
    if (record.handle == handle) record.arms.push_back(*due);
  }
  // A periodic arm is a fault but still arms once, unless fail.setTimer refuses.
  if (period != 0) Fault("SetWaitableTimer with a period");
  if (fail.setTimer) return 0;
  // Negative: relative to now; otherwise an absolute time on the same clock.
  found->second.dueAt = *due < 0 ? now_ - *due : *due;
  return 1;
}

intptr_t System::MsgWait(uint32_t count, const intptr_t* handles, uint32_t timeout, uint32_t mask) {
  const uint32_t thread = CurrentThreadId();
  std::unique_lock lock(mutex_);
  if (fail.wait) return win32_types::kWaitFailed;
  const std::optional<int64_t> deadline =
      timeout == win32_types::kInfinite ? std::nullopt : std::optional<int64_t>(now_ + int64_t{timeout} * kTicksPerMs);
  while (true) {
    // With a wake mask, a message queued for the calling thread wins and returns `count`, one past
    // the last handle index.
    if (mask != 0 && !queues_[thread].empty()) return count;
    std::optional<int64_t> next = deadline;
    for (uint32_t i = 0; i < count; ++i) {
      // Handles are checked in order, so the lowest set index wins; switch events are answered by
      // the runtime.
      if (const std::optional<bool> set = runtime_.SwitchOffEventSet(handles[i])) {
        if (*set) return win32_types::kWaitObject0 + i;
        continue;
      }
      const auto timer = timers_.find(handles[i]);
      if (timer == timers_.end()) {
        Fault("MsgWaitForMultipleObjects on a handle that is neither an open timer nor a switch's event");
        return win32_types::kWaitFailed;
      }
      if (timer->second.dueAt && *timer->second.dueAt <= now_) {
        timer->second.dueAt.reset();  // a synchronisation timer resets when a wait is satisfied
        return win32_types::kWaitObject0 + i;
      }
      // The earliest armed timer becomes the next time to advance to, unless the deadline is
      // earlier.
      if (timer->second.dueAt) next = std::min(next.value_or(INT64_MAX), *timer->second.dueAt);
    }
    // Checked after the handles, so a timer due exactly at the deadline wins over the timeout.
    if (deadline && *deadline <= now_) return win32_types::kWaitTimeout;
    // A scheduled action may set a handle or post a message, so the loop also stops at the next
    // action's time.
    if (!actions_.empty()) next = std::min(next.value_or(INT64_MAX), actions_.begin()->first);
    if (!next) {
      Fault("a wait that nothing can end");
      return win32_types::kWaitFailed;
    }
    // Advancing runs due actions and loops back to check the handles again.
    AdvanceTo(*next, lock);
  }
}

void System::Pause(int64_t ms) {
  {
    std::unique_lock lock(mutex_);
    // A negative pause counts as zero; messages for the calling thread are dispatched afterwards.
    AdvanceTo(now_ + std::max<int64_t>(ms, 0) * kTicksPerMs, lock);
  }
  Pump();
}

void System::PostThreadMessage(uint32_t threadId, uint32_t message) {
  std::lock_guard lock(mutex_);
  // Wakes a MsgWait with a non-zero mask on that thread at its next check.
  queues_[threadId].push_back(message);
}

void System::Pump() {
  const uint32_t thread = CurrentThreadId();
  std::lock_guard lock(mutex_);
  // Messages are recorded as dispatched in posting order, stamped with the current tick, and the
  // queue is emptied.
  for (uint32_t message : queues_[thread]) dispatched_.push_back({thread, message, now_});
  queues_[thread].clear();
}

std::vector<Dispatched> System::DispatchedMessages() const { return fake::CopyUnder(mutex_, dispatched_); }

void System::SetPixel(int32_t x, int32_t y, uint32_t colour) {
  std::lock_guard lock(mutex_);
  pixels_[{x, y}] = colour;
}

// Bookkeeping ------------------------------------------------------------------

intptr_t System::NewHandle() {
  // Called with mutex_ held; snapshots and timers share this sequence, stepping by 4, so
  // CloseHandle tells them apart by which map holds the handle.
  const intptr_t handle = nextHandle_;
  nextHandle_ += 4;
  return handle;
}

int System::OpenHandles() const {
  std::lock_guard lock(mutex_);
  // Snapshots and timers not yet closed.
  return static_cast<int>(snapshots_.size() + timers_.size());
}

}  // namespace velmora::sim
