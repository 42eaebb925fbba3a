// The core commands the helper's services answer, and their part of the
// program's end: the one place where the host meets the services.
#include "runtime/host/services.h"

#include <optional>
#include <string>

#include "contract/commands.h"
#include "runtime/desktop/display_areas.h"
#include "runtime/desktop/foreground.h"
#include "runtime/desktop/game_checks.h"
#include "runtime/host/core_commands.h"
#include "runtime/host/core_text.h"
#include "runtime/host/heap.h"
#include "runtime/host/shutdown.h"
#include "runtime/instance/one_copy.h"
#include "runtime/instance/run_as_administrator.h"
#include "runtime/picture_folder/picture_folder.h"
#include "runtime/plugin_registration/plugin_registration.h"
#include "runtime/settings/settings_file.h"
#include "runtime/sound/toggle_sound.h"
#include "runtime/user_input/user_input_source.h"

namespace velmora::runtime {

int64_t RunServiceCommand(int32_t command, const ArgList& args) {
  switch (command) {
    case kCoreRegisterPlugin: return Truth(StartPluginRegistration());
    case kCorePictureFolder: return Address(NewText(PictureFolder(), AllocateZeroed));
    case kCoreForegroundWindow: return ForegroundWindow();
    case kCoreUserInput: {
      auto* state = static_cast<UserInputState*>(args.Pointer(0));
      if (state == nullptr) ReportRuntimeError(kErrorBadArgument);
      ReadUserInput(*state);
      return Truth((state->flags & kInputFromEvents) != 0);
    }
    case kCoreWatchUserInput: return Truth(WatchUserInput(args.Int(0) != 0));
    case kCoreReadSetting: {
      const std::optional<std::string> value = ReadSetting(args.Text(0));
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
    case kCoreAnotherCopyRuns: return Truth(!ClaimOneCopy());
    case kCoreSettingsUnsaved: return Truth(SettingsKeepFailing());
    case kCoreWindowAnswers: return Truth(WindowAnswers(args.Int(0), Milliseconds(args.Int(1))));
    case kCoreShowWindowInFront: return Truth(ShowWindowInFront(args.Int(0)));
    case kCoreDisplayAreas: {
      auto* areas = static_cast<DisplayAreas*>(args.Pointer(0));
      if (areas == nullptr) ReportRuntimeError(kErrorBadArgument);
      return ReadDisplayAreas(*areas);
    }
    case kCoreToggleSound: PlayToggleSound(args.Int(0) != 0); return 0;
    default: ReportRuntimeError(kErrorUnknownCommand);
  }
}

void EndServices() {
  // Bounded: a disk that hangs must not keep the program from ending.
  constexpr int64_t kEndSaveWaitMs = 400;
  SaveSettingsNow(kEndSaveWaitMs);
}

}  // namespace velmora::runtime
