/*
 * Finds a visible top-level window by the executable name of its process, its class name and a
 * title pattern. ListVisibleWindows fills a new list through EnumWindows. Its callback copies each
 * visible window's handle, process id, thread id, class and title into new heap texts.
 * FindProcessWindow tests the entries in enumeration order with Passes and returns the first
 * handle that passes. Each list it builds is freed before it returns, and FreeWindowList frees
 * each entry's two texts before the list itself.
 */
#include "game/window_lookup.h"

#include "game/processes.h"
#include "platform/text_match.h"
#include "platform/heap_text.h"

namespace velmora {
namespace {

// The count given to the system is one less than the buffer, so the zero-filled last byte is never
// written and always ends the text.
constexpr int32_t kNameBufferSize = 256;
constexpr int32_t kNameMaxCount = 255;

// EnumWindows calls this on the enumerating thread for every top-level
// window; `list` is that call's own list, so enumerations on several threads
// never meet.
int32_t VELMORA_CALLBACK CollectVisibleWindow(intptr_t window, intptr_t list) {
  // An invisible window is skipped, but returning 1 lets the enumeration go on.
  if (static_cast<int32_t>(rt::Dll(kDllIsWindowVisible, window)) == 0) return 1;
  char title[kNameBufferSize] = {};
  char className[kNameBufferSize] = {};
  rt::Dll(kDllGetWindowTextA, window, title, kNameMaxCount);
  rt::Dll(kDllGetClassNameA, window, className, kNameMaxCount);
  uint32_t processId = 0;
  // The return value is the id of the window's thread; the process id comes back through the
  // pointer.
  const auto threadId = static_cast<int32_t>(rt::Dll(kDllGetWindowThreadProcessId, window, &processId));
  Append(*reinterpret_cast<List<WindowEntry>*>(list),
         WindowEntry{static_cast<int32_t>(window), static_cast<int32_t>(processId), threadId,
                     NewText(className, BoundedLength(className, kNameMaxCount)),
                     NewText(title, BoundedLength(title, kNameMaxCount))});
  return 1;  // always go on: every top-level window is looked at
}

// True when any snapshot entry has this process id and an executable name equal to `name`,
// ignoring letter case; every entry is checked, not only the first with that id.
bool InProcessNamed(const List<ProcessEntry>& processes, int32_t processId, const char* name) {
  for (int32_t i = 0; i < processes.count; ++i) {
    const ProcessEntry& process = processes.items[i];
    if (process.processId == processId && EqualsIgnoringCase(process.executableName, name)) return true;
  }
  return false;
}

// A filter applies only when its text is non-empty, so an all-empty call would pass every window;
// FindProcessWindow returns kNoFilter for that case first.
bool Passes(const WindowEntry& window, const List<ProcessEntry>& processes, const char* processName,
            const char* className, const char* titlePattern) {
  if (!IsEmptyText(processName) && !InProcessNamed(processes, window.processId, processName)) return false;
  if (!IsEmptyText(className) && !TextsEqual(window.className, className)) return false;
  if (!IsEmptyText(titlePattern) && !QuotedTitleContains(window.title, titlePattern)) return false;
  return true;
}

}  // namespace

// The new list is filled before the old one is freed, and `list` is set to null in between, so it
// never holds a freed pointer.
int32_t ListVisibleWindows(List<WindowEntry>*& list) {
  List<WindowEntry>* fresh = NewList<WindowEntry>();
  rt::Dll(kDllEnumWindows, &CollectVisibleWindow, fresh);
  FreeWindowList(list);
  list = fresh;
  return fresh->count;
}

// A null list does nothing; afterwards the caller's pointer is null, so a second call is harmless.
void FreeWindowList(List<WindowEntry>*& list) {
  if (!list) return;
  for (int32_t i = 0; i < list->count; ++i) {
    rt::Free(list->items[i].className);
    rt::Free(list->items[i].title);
  }
  FreeList(list);
  list = nullptr;
}

int32_t FindProcessWindow(const char* processName, const char* className, const char* titlePattern) {
  if (IsEmptyText(processName) && IsEmptyText(className) && IsEmptyText(titlePattern)) return kNoFilter;
  // The process snapshot is taken before the windows are enumerated; without
  // a process filter none is needed.
  List<ProcessEntry>* processes = NewList<ProcessEntry>();
  // Without a process name the snapshot stays empty, and Passes never reads it then.
  if (!IsEmptyText(processName)) ListProcesses(processes, false);
  List<WindowEntry>* windows = nullptr;
  ListVisibleWindows(windows);

  int32_t found = kNoWindow;
  // The loop stops at the first window that passes, so when a process has two matching windows,
  // the one higher in the z-order wins.
  for (int32_t i = 0; i < windows->count && found == kNoWindow; ++i) {
    if (Passes(windows->items[i], *processes, processName, className, titlePattern)) found = windows->items[i].window;
  }
  FreeWindowList(windows);
  FreeProcessList(processes);
  return found;
}

}  // namespace velmora
