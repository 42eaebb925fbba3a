#include "ui/kept_settings.h"

#include "game/text_match.h"
#include "platform/runtime.h"

namespace velmora {
namespace {

constexpr char kAutomatic[] = "auto";
constexpr char kManual[] = "manual";

const char* DelayName(Mode mode) { return mode == Mode::Cafe ? "cafe.delay" : "home.delay"; }
const char* BeatName(Mode mode) { return mode == Mode::Cafe ? "cafe.beat" : "home.beat"; }

// A new heap text, or null when nothing is kept under the name.
char* ReadSetting(const char* name) {
  return rt::TextResult(rt::Core(kCoreReadSetting, rt::TextArg(name)));
}

void WriteSetting(const char* name, const char* value) {
  rt::Core(kCoreWriteSetting, rt::TextArg(name), rt::TextArg(value));
}

}  // namespace

void RestoreSettings(const ModeWindow& window) {
  const ids::ModeWindowIds& ids = window.ids;
  if (char* delay = ReadSetting(DelayName(window.mode))) {
    rt::WriteTextProperty(ids.window, ids.delayEdit, kPropertyText, delay);
    rt::Free(delay);
  }
  // Anything but the two choices (a file edited by hand) leaves the described
  // one. Both boxes are written, the chosen one last, so the choice holds
  // whatever the other box showed.
  char* beat = ReadSetting(BeatName(window.mode));
  const bool manual = TextsEqual(beat, kManual);
  if (manual || TextsEqual(beat, kAutomatic)) {
    rt::WriteProperty(ids.window, manual ? ids.autoBeatRadio : ids.manualBeatRadio, kPropertySelected, 0);
    rt::WriteProperty(ids.window, manual ? ids.manualBeatRadio : ids.autoBeatRadio, kPropertySelected, 1);
  }
  rt::Free(beat);
}

void SaveDelay(const ModeWindow& window) {
  char* text = rt::ReadTextProperty(window.ids.window, window.ids.delayEdit, kPropertyText);
  WriteSetting(DelayName(window.mode), text);
  rt::Free(text);
}

void SaveBeatChoice(const ModeWindow& window) {
  const bool automatic = rt::ReadProperty(window.ids.window, window.ids.autoBeatRadio, kPropertySelected) != 0;
  WriteSetting(BeatName(window.mode), automatic ? kAutomatic : kManual);
}

}  // namespace velmora
