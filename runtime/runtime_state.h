// The runtime core's one instance of its state: where the image lies, the
// laid-out block, the bound DLL commands, the window descriptions and what the
// end of the program needs. State() is its one accessor. The windows library
// keeps its own state (runtime/windows/windows_state.h).
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "app_image/form_segment.h"
#include "runtime/kept_settings.h"
#include "runtime/picture_folder_choice.h"
#include "runtime/settings_file.h"
#include "runtime/settings_saver.h"
#include "runtime/user_input_record.h"
#include "win32/handles.h"

namespace velmora::runtime {

struct RuntimeState {
  HANDLE heap = nullptr;                 // private heap of entries 6..8
  std::span<const uint8_t> imageBytes;   // the image as the loader handed it
  std::span<uint8_t> block;              // the laid-out segments
  std::span<uint8_t> code;               // the code segment inside `block`
  std::vector<FARPROC> dllFunctions;     // by DLL-command number
  form::Form form;
  DWORD uiThread = 0;                    // the thread that started the image
  bool timerResolutionRaised = false;
  std::atomic<uintptr_t> endRoutine{0};  // registered by service 3
  std::atomic<DWORD> endingThread{0};    // the thread ending the program, 0 before
  KeptPictureFolder pictureFolder;       // chosen once per program
  KeptSettings settings{SettingsFile()}; // the user's settings file, read at the first use
  SettingsSaver settingsSaver{settings};  // writes it on a thread of its own
  std::atomic<bool> settingsFailingTraced{false};
  std::once_flag settingsLoadTraced;
  UserInputRecord userInput;             // stamped by the raw-input thread
  std::mutex inputWatchLock;             // the readers' count and the raw-input thread
  int inputWatchers = 0;                 // F3 loops reading the record now
  win32::OwnedHandle inputThread;        // the raw-input thread while someone watches
  DWORD inputThreadId = 0;
  std::atomic<HWND> inputWindow{nullptr};  // its window while registered
  std::atomic<uint32_t> inputRegisteredAgainMs{0};
  win32::OwnedHandle oneCopyMutex;       // held from ClaimOneCopy to the process's end
};

RuntimeState& State();

bool InsideImageOrBlock(const void* address);
bool InsideCode(uintptr_t address);

}  // namespace velmora::runtime
