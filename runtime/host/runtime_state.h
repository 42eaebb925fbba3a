// The image host's one instance of its state: where the image lies, the
// laid-out block, the bound DLL commands, the window descriptions and what the
// end of the program needs. State() is its one accessor. The windows library
// keeps its own state (runtime/windows/windows_state.h), and each of the
// helper's services its own, in its file.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "app_image/form_segment.h"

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
};

RuntimeState& State();

bool InsideImageOrBlock(const void* address);
bool InsideCode(uintptr_t address);

}  // namespace velmora::runtime
