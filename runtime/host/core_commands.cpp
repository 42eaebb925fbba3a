#include "runtime/host/core_commands.h"

#include <windows.h>

#include <bit>
#include <string>

#include "contract/commands.h"
#include "runtime/host/core_blocks.h"
#include "runtime/text_and_folders/gbk_text.h"
#include "runtime/host/core_text.h"
#include "runtime/host/files.h"
#include "runtime/host/heap.h"
#include "runtime/host/messages.h"
#include "runtime/host/services.h"
#include "runtime/host/shutdown.h"
#include "runtime/host/timer_resolution.h"
#include "runtime/host/trace.h"
#include "runtime/windows/window_library.h"

namespace velmora::runtime {
namespace {

// The application shows a failed write to the user; the trace keeps the path
// and the system's reason.
void TraceWriteFailure(const char* pathGbk) {
  const DWORD error = GetLastError();
  TraceWide(L"write failed: " + GbkToUtf16(pathGbk) + L" (error " + std::to_wstring(error) + L")");
}

}  // namespace

int64_t RunCoreCommand(int32_t command, const ArgList& args) {
  switch (command) {
    case kCoreSplitText: return Address(SplitText(args.Text(0), args.Text(1), AllocateZeroed));
    case kCoreTextToNumber: return std::bit_cast<int64_t>(TextToNumber(args.Text(0)));
    case kCoreNumberToText: return Address(NumberToText(args.Double(0), AllocateZeroed));
    case kCoreSortIntegers:
      if (!SortIntegers(KnownBlockBytes(args.Pointer(0)))) ReportRuntimeError(kErrorBadArgument);
      return 0;
    case kCoreRightText: return Address(RightText(args.Text(0), args.Int(1), AllocateZeroed));
    case kCoreIntegerToBlock: return Address(IntegerToBlock(args.Int(0), AllocateZeroed));
    case kCoreLowerCase: return Address(LowerCaseText(args.Text(0), AllocateZeroed));
    case kCoreFindText: return FindInText(args.Text(0), args.Text(1), args.Omitted(2) ? 1 : args.Int(2));
    case kCoreBlankText: return Address(BlankText(args.Int(0), AllocateZeroed));
    case kCoreWriteFile: {
      const auto bytes = BlockBytes(KnownBlockBytes(args.Pointer(1)));
      if (bytes && WriteWholeFile(args.Text(0), *bytes)) return 1;
      TraceWriteFailure(args.Text(0));
      return 0;
    }
    case kCoreDeleteFile: return Truth(DeleteFileAt(args.Text(0)));
    case kCoreRunCommandLine: return Truth(StartCommandLine(args.Text(0)));
    case kCoreCreateWindow: CreateAndShowWindow(args.At(0).value, args.Int(1) != 0); return 0;
    case kCoreDestroyWindow: DestroyWindowById(args.At(0).value); return 0;
    // Milliseconds since Windows started, like GetTickCount, but exact to the
    // millisecond under the 1 ms timer resolution the runtime holds (the tick
    // count moves in 15.6 ms steps), so waits can aim at a grid of times.
    case kCoreTickCount: return static_cast<int32_t>(MillisecondTicks());
    case kCorePumpMessages: PumpMessages(); return 0;
    case kCorePause: WaitPumping(nullptr, Milliseconds(args.Int(0))); return 0;
    case kCoreSwitchOffEvent: return SwitchOffEvent(static_cast<uint32_t>(args.Int(0)), static_cast<uint32_t>(args.Int(1)));
    // Handles as the application holds them: 32 bits, sign-extended on use.
    case kCoreWindowHandle:
      return static_cast<int32_t>(WindowHandleOf(args.At(0).value, args.At(0).high));
    case kCoreFlashWindow: FlashTaskbarButton(args.At(0).value); return 0;
    default: return RunServiceCommand(command, args);
  }
}

}  // namespace velmora::runtime
