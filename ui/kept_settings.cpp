#include "ui/kept_settings.h"

#include "platform/text_match.h"
#include "platform/runtime.h"

namespace velmora {
namespace {

constexpr char kAutomatic[] = "auto";
constexpr char kManual[] = "manual";

const char* DelayName(Mode mode) { return mode == Mode::Cafe ? "cafe.delay" : "home.delay"; }
const char* BeatName(Mode mode) { return mode == Mode::Cafe ? "cafe.beat" : "home.beat"; }
const char* PlaceName(Mode mode) { return mode == Mode::Cafe ? "cafe.place" : "home.place"; }

// A new heap text, or null when nothing is kept under the name.
char* ReadSetting(const char* name) {
  return rt::TextResult(rt::Core(kCoreReadSetting, rt::TextArg(name)));
}

void WriteSetting(const char* name, const char* value) {
  rt::Core(kCoreWriteSetting, rt::TextArg(name), rt::TextArg(value));
}

// A decimal integer ("-120") from `text` on, up to the first byte that is
// not a digit; false when there is no digit or it leaves the 32-bit range.
bool ReadInteger(const char*& text, int32_t& value) {
  const bool negative = *text == '-';
  if (negative) ++text;
  int64_t magnitude = 0;
  const char* digits = text;
  while (*text >= '0' && *text <= '9') {
    magnitude = magnitude * 10 + (*text++ - '0');
    if (magnitude > int64_t{INT32_MAX} + 1) return false;
  }
  if (text == digits) return false;
  const int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue > INT32_MAX) return false;
  value = static_cast<int32_t>(signedValue);
  return true;
}

// Appends the decimal digits of `value` at `text` and returns the end.
char* WriteInteger(char* text, int32_t value) {
  int64_t magnitude = value;
  if (magnitude < 0) {
    *text++ = '-';
    magnitude = -magnitude;
  }
  char digits[12];
  int32_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (count > 0) *text++ = digits[--count];
  return text;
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

bool KeptPlace(Mode mode, Point& place) {
  char* text = ReadSetting(PlaceName(mode));
  if (text == nullptr) return false;
  const char* at = text;
  Point read{};
  const bool whole = ReadInteger(at, read.x) && *at++ == ',' && ReadInteger(at, read.y) && *at == '\0';
  rt::Free(text);
  if (whole) place = read;
  return whole;
}

void SavePlace(Mode mode, Point place) {
  char text[32];  // two 11-byte integers, the comma and the NUL
  char* end = WriteInteger(text, place.x);
  *end++ = ',';
  *WriteInteger(end, place.y) = '\0';
  WriteSetting(PlaceName(mode), text);
}

}  // namespace velmora
