/*
 * Turns a core command number and its argument list into one 64-bit result for the application.
 * Each case reads its arguments through ArgList, calls one helper and encodes the answer in one of
 * four ways: a new text or block by its address from AllocateZeroed, a truth as 1 or 0, a number
 * as its raw double bits, or a 32-bit handle sign-extended to 64 bits. A null structure pointer, a
 * rejected block and an unknown number are handed to ReportRuntimeError instead of being answered.
 */
#include "runtime/core_commands.h"

#include <windows.h>

#include <bit>
#include <string>

#include "contract/commands.h"
#include "runtime/core_blocks.h"
#include "runtime/core_folders.h"
#include "runtime/common/gbk_text.h"
#include "runtime/core_text.h"
#include "runtime/display_areas.h"
#include "runtime/files.h"
#include "runtime/foreground.h"
#include "runtime/game_checks.h"
#include "runtime/heap.h"
#include "runtime/user_input_source.h"
#include "runtime/messages.h"
#include "runtime/one_copy.h"
#include "runtime/plugin_registration.h"
#include "runtime/run_as_administrator.h"
#include "runtime/settings_file.h"
#include "runtime/shutdown.h"
#include "runtime/timer_resolution.h"
#include "runtime/toggle_sound.h"
#include "runtime/trace.h"
#include "runtime/windows/window_library.h"

namespace velmora::runtime {
namespace {

// Addresses travel as signed 64-bit values; on a 32-bit build the pointer is sign-extended through
// intptr_t.
int64_t Address(const void* block) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(block)); }

// The application shows a failed write to the user; the trace keeps the path
// and the system's reason.
void TraceWriteFailure(const char* pathGbk) {
  // Read before the message is built, so the conversions cannot disturb the thread's last error.
  const DWORD error = GetLastError();
  TraceWide(L"write failed: " + GbkToUtf16(pathGbk) + L" (error " + std::to_wstring(error) + L")");
}
int64_t Truth(bool value) { return value ? 1 : 0; }
// A negative time counts as none: -5 becomes 0, while 250 stays 250.
uint32_t Milliseconds(int32_t ms) { return ms < 0 ? 0 : static_cast<uint32_t>(ms); }

}  // namespace

int64_t RunCoreCommand(int32_t command, const ArgList& args) {
  switch (command) {
    case kCoreSplitText: return Address(SplitText(args.Text(0), args.Text(1), AllocateZeroed));
    // The double comes back bit for bit, not rounded to an integer, so the caller reinterprets the
    // 64 bits as a double.
    case kCoreTextToNumber: return std::bit_cast<int64_t>(TextToNumber(args.Text(0)));
    case kCoreNumberToText: return Address(NumberToText(args.Double(0), AllocateZeroed));
    case kCoreSortIntegers:
      // SortIntegers sees only the span KnownBlockBytes gives for the pointer, so a header or
      // element count running past it is a bad argument.
      if (!SortIntegers(KnownBlockBytes(args.Pointer(0)))) ReportRuntimeError(kErrorBadArgument);
      return 0;
    case kCoreRightText: return Address(RightText(args.Text(0), args.Int(1), AllocateZeroed));
    case kCoreIntegerToBlock: return Address(IntegerToBlock(args.Int(0), AllocateZeroed));
    case kCoreLowerCase: return Address(LowerCaseText(args.Text(0), AllocateZeroed));
    // An omitted third argument starts the search at position 1; the answer is 1-based, or -1 when
    // nothing is found.
    case kCoreFindText: return FindInText(args.Text(0), args.Text(1), args.Omitted(2) ? 1 : args.Int(2));
    case kCoreBlankText: return Address(BlankText(args.Int(0), AllocateZeroed));
    case kCoreWriteFile: {
      // A malformed byte block and a failed write both end in the trace and a 0 result.
      const auto bytes = BlockBytes(KnownBlockBytes(args.Pointer(1)));
      if (bytes && WriteWholeFile(args.Text(0), *bytes)) return 1;
      TraceWriteFailure(args.Text(0));
      return 0;
    }
    case kCoreDeleteFile: return Truth(DeleteFileAt(args.Text(0)));
    case kCoreRunCommandLine: return Truth(StartCommandLine(args.Text(0)));
    // The window is named by the raw 32-bit argument value, not by a pointer.
    case kCoreCreateWindow: CreateAndShowWindow(args.At(0).value, args.Int(1) != 0); return 0;
    case kCoreDestroyWindow: DestroyWindowById(args.At(0).value); return 0;
    // Milliseconds since Windows started, like GetTickCount, but exact to the
    // millisecond under the 1 ms timer resolution the runtime holds (the tick
    // count moves in 15.6 ms steps), so waits can aim at a grid of times.
    case kCoreTickCount: return static_cast<int32_t>(MillisecondTicks());
    case kCorePumpMessages: PumpMessages(); return 0;
    // Waits while still pumping messages; a negative pause becomes no pause at all.
    case kCorePause: WaitPumping(nullptr, Milliseconds(args.Int(0))); return 0;
    case kCoreRegisterPlugin: return Truth(StartPluginRegistration());
    case kCorePictureFolder: return Address(NewText(PictureFolder(), AllocateZeroed));
    case kCoreForegroundWindow: return ForegroundWindow();
    case kCoreUserInput: {
      auto* state = static_cast<UserInputState*>(args.Pointer(0));
      if (state == nullptr) ReportRuntimeError(kErrorBadArgument);
      ReadUserInput(*state);
      // The structure is filled in place; the result only tells whether its flags carry
      // kInputFromEvents.
      return Truth((state->flags & kInputFromEvents) != 0);
    }
    case kCoreWatchUserInput: return Truth(WatchUserInput(args.Int(0) != 0));
    case kCoreReadSetting: {
      const std::optional<std::string> value = ReadSetting(args.Text(0));
      // A missing setting answers 0, not the address of an empty text.
      return value ? Address(NewText(*value, AllocateZeroed)) : 0;
    }
    // Kept at once; the file is written on a thread of its own.
    case kCoreWriteSetting: return Truth(WriteSetting(args.Text(0), args.Text(1)));
    // Window handles fit in 32 bits on 64-bit Windows too; sign-extended as the system does.
    case kCoreProcessAccess: return ProcessAccessOf(args.Int(0));
    case kCoreWindowRects: {
      auto* rects = static_cast<WindowRects*>(args.Pointer(1));
      if (rects == nullptr) ReportRuntimeError(kErrorBadArgument);
      return Truth(ReadWindowRects(args.Int(0), *rects));
    }
    case kCoreRunAsAdministrator: return Truth(RunAsAdministrator());
    // ClaimOneCopy succeeds only for the copy that claims first, so its failure means another copy
    // runs.
    case kCoreAnotherCopyRuns: return Truth(!ClaimOneCopy());
    case kCoreSettingsUnsaved: return Truth(SettingsKeepFailing());
    case kCoreWindowAnswers: return Truth(WindowAnswers(args.Int(0), Milliseconds(args.Int(1))));
    case kCoreShowWindowInFront: return Truth(ShowWindowInFront(args.Int(0)));
    case kCoreSwitchOffEvent: return SwitchOffEvent(static_cast<uint32_t>(args.Int(0)), static_cast<uint32_t>(args.Int(1)));
    // Handles as the application holds them: 32 bits, sign-extended on use.
    case kCoreWindowHandle:
      // Truncated to 32 bits here, then sign-extended again by the int64 return.
      return static_cast<int32_t>(WindowHandleOf(args.At(0).value, args.At(0).high));
    case kCoreDisplayAreas: {
      auto* areas = static_cast<DisplayAreas*>(args.Pointer(0));
      if (areas == nullptr) ReportRuntimeError(kErrorBadArgument);
      return ReadDisplayAreas(*areas);
    }
    case kCoreFlashWindow: FlashTaskbarButton(args.At(0).value); return 0;
    case kCoreToggleSound: PlayToggleSound(args.Int(0) != 0); return 0;
    // Numbers outside the contract become a run-time error rather than a 0 result.
    default: ReportRuntimeError(kErrorUnknownCommand);
  }
}

}  // namespace velmora::runtime
