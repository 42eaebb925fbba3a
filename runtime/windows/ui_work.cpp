/*
 * Runs work that other threads hand to the UI thread. PostWork appends an item to the shared
 * pending list under its mutex, then posts one kRunWork message to a message-only window. The
 * window procedure swaps out the whole list under the lock and runs the items in posting order
 * without holding it. One message may drain several posts, and later messages then find an empty
 * list.
 */
#include "runtime/windows/ui_work.h"

#include "runtime/windows/controls.h"
#include "runtime/windows/events.h"
#include "runtime/windows/top_window.h"
#include "runtime/windows/window_class.h"

namespace velmora::runtime::win {
namespace {

constexpr wchar_t kWorkWindowClass[] = L"VelmoraWindowsWork";
constexpr UINT kRunWork = WM_APP + 1;

void Run(const PendingWork& work) {
  switch (work.kind) {
    case PendingWork::Kind::kApply:
      // A window closed since the post is skipped. Its value is already in the store.
      if (OpenWindow* window = FindOpenWindow(work.window)) {
        ShowStoredValue(*window, UnitIndexOf(work.window, work.unit), work.property, work.value);
      }
      break;
    case PendingWork::Kind::kDestroy:
      if (OpenWindow* window = FindOpenWindow(work.window)) DestroyOpenWindow(*window);
      break;
    case PendingWork::Kind::kCreate:
      OpenWindowById(work.window, false);
      break;
    case PendingWork::Kind::kCall:
      // value carries the routine's address from PostToUiThread.
      reinterpret_cast<void (*)()>(work.value)();
      break;
    case PendingWork::Kind::kFlash:
      if (OpenWindow* window = FindOpenWindow(work.window)) FlashTaskbarButtonOf(*window);
      break;
  }
}

LRESULT CALLBACK WorkWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kRunWork) return DefWindowProcW(hwnd, message, wParam, lParam);
  WindowsState& state = Windows();
  std::vector<PendingWork> work;
  {
    std::lock_guard lock(state.pendingMutex);
    // The list is swapped out so the lock is held only briefly. Work run below may post more; that
    // work lands in the emptied list with its own message.
    work.swap(state.pending);
  }
  for (const PendingWork& item : work) Run(item);
  return 0;
}

}  // namespace

void CreateWorkWindow(HINSTANCE instance) {
  // A message-only window is never shown: its pointer and background do not matter.
  RegisterWindowClass(instance, kWorkWindowClass, WorkWindowProc, nullptr);
  Windows().workWindow.reset(
      CreateWindowExW(0, kWorkWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr));
}

void PostWork(const PendingWork& work) {
  WindowsState& state = Windows();
  if (!state.workWindow) return;  // InitWindows has not run: there is no window to act on
  {
    std::lock_guard lock(state.pendingMutex);
    state.pending.push_back(work);
  }
  PostMessageW(state.workWindow.get(), kRunWork, 0, 0);
}

}  // namespace velmora::runtime::win
