/*
 * Routes entry-2 calls by library number to the automation, thread or special handlers, then by
 * command number within each. Any library or command not handled here ends the program with
 * kErrorUnknownCommand. Because ReportRuntimeError never returns, the default branches need no
 * return value. Results reach the caller as int64: bools widen to 0 or 1, and text results become
 * the address of a newly allocated text.
 */
#include "runtime/host/support_libraries.h"

#include <string>

#include "contract/commands.h"
#include "runtime/automation/automation_client.h"
#include "runtime/host/core_commands.h"
#include "runtime/host/core_text.h"
#include "runtime/host/heap.h"
#include "runtime/host/shutdown.h"
#include "runtime/host/thread_library.h"

namespace velmora::runtime {
namespace {

int64_t RunAutomationCommand(int32_t command, const ArgList& args) {
  // Every automation command takes its holder object as argument 0, so a null holder is rejected
  // before the switch.
  void* holder = args.Pointer(0);
  if (holder == nullptr) ReportRuntimeError(kErrorBadArgument);
  switch (command) {
    case kAutomationSetPictureFolder: AutomationSetPictureFolder(holder, args.Text(1)); return 0;
    case kAutomationFindPictures: {
      const std::string found = AutomationFindPictures(holder, args.Int(1), args.Int(2), args.Int(3), args.Int(4),
                                                       args.Text(5), args.Text(6), args.Double(7), args.Int(8));
      // The found string is copied into a new zero-allocated text, and that text's address becomes
      // the command's result.
      return reinterpret_cast<intptr_t>(NewText(found, AllocateZeroed));
    }
    case kAutomationPressKey: AutomationPressKey(holder, args.Int(1)); return 0;
    case kAutomationRelease: AutomationRelease(holder); return 0;
    default: ReportRuntimeError(kErrorUnknownCommand);
  }
}

int64_t RunThreadCommand(int32_t command, const ArgList& args) {
  switch (command) {
    case kThreadStart:
      // Argument 1 is passed on as its raw value. Argument 2 is the slot that receives the thread
      // handle, or null when the handle is not wanted.
      return StartThread(reinterpret_cast<uintptr_t>(args.Pointer(0)), args.At(1).value,
                         static_cast<uint32_t*>(args.Pointer(2)));
    case kThreadEnd: return CloseThreadHandle(args.At(0).value);
    // Argument 1 is the time limit in milliseconds; WaitForThread treats a negative value as 0.
    case kThreadWait: return WaitForThread(args.At(0).value, args.Int(1));
    default: ReportRuntimeError(kErrorUnknownCommand);
  }
}

}  // namespace

int64_t RunLibraryCommand(int32_t library, int32_t command, const ArgList& args) {
  switch (library) {
    case kLibraryAutomation: return RunAutomationCommand(command, args);
    case kLibraryThreads: return RunThreadCommand(command, args);
    case kLibrarySpecial:
      // Its one command is the core pause under another number.
      if (command != kSpecialPause) ReportRuntimeError(kErrorUnknownCommand);
      // The arguments are passed on unchanged, so they must be laid out as the core pause expects.
      return RunCoreCommand(kCorePause, args);
    default: ReportRuntimeError(kErrorUnknownCommand);
  }
}

}  // namespace velmora::runtime
