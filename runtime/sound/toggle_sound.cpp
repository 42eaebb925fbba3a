#include "runtime/sound/toggle_sound.h"

#include <windows.h>

#include "runtime/host/dll_search.h"

namespace velmora::runtime {
namespace {

using PlaySoundFunction = BOOL(WINAPI*)(LPCWSTR, HMODULE, DWORD);

// PlaySound's flags (mmsystem.h): an alias of the sound scheme, played
// without waiting, nothing when the scheme leaves it empty, at the system
// notification volume.
constexpr DWORD kSoundAlias = 0x00010000;
constexpr DWORD kSoundAsync = 0x0001;
constexpr DWORD kSoundNoDefault = 0x0002;
constexpr DWORD kSoundSystem = 0x00200000;

}  // namespace

void PlayToggleSound(bool on) {
  // Looked up once; winmm stays loaded for the process's life.
  static const auto play = reinterpret_cast<PlaySoundFunction>(reinterpret_cast<void*>(
      [] {
        const HMODULE winmm = LoadSystemLibrary(L"winmm.dll");
        return winmm != nullptr ? GetProcAddress(winmm, "PlaySoundW") : nullptr;
      }()));
  const wchar_t* alias = on ? L"DeviceConnect" : L"DeviceDisconnect";
  if (play != nullptr && play(alias, nullptr, kSoundAlias | kSoundAsync | kSoundNoDefault | kSoundSystem)) return;
  MessageBeep(on ? MB_ICONASTERISK : MB_OK);
}

}  // namespace velmora::runtime
