#include "status/status_line.h"

#include "game/process_name.h"
#include "game/window_lookup.h"
#include "platform/heap_text.h"
#include "platform/runtime.h"
#include "platform/text_match.h"
#include "state/ids.h"

namespace velmora {
namespace {

constexpr char kPlaceholder = '%';  // never a byte of a GBK double-byte character

// "150%": the digits of a positive percentage and the sign.
void PercentText(int32_t percent, char (&text)[16]) {
  char digits[12];
  int32_t count = 0;
  uint32_t value = percent > 0 ? static_cast<uint32_t>(percent) : 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  int32_t at = 0;
  while (count > 0) text[at++] = digits[--count];
  text[at++] = '%';
  text[at] = '\0';
}

// `pattern` with its first placeholder replaced by `insert`, as a new heap text.
char* Filled(const char* pattern, const char* insert) {
  const int32_t patternLength = TextLength(pattern), insertLength = TextLength(insert);
  char* text = static_cast<char*>(rt::Alloc(patternLength + insertLength + 1));
  int32_t at = 0;
  bool filled = false;
  for (int32_t i = 0; i < patternLength; ++i) {
    if (pattern[i] == kPlaceholder && !filled) {
      for (int32_t j = 0; j < insertLength; ++j) text[at++] = insert[j];
      filled = true;
    } else {
      text[at++] = pattern[i];
    }
  }
  text[at] = '\0';
  return text;
}

void ShowSentence(const ModeWindow& window, const char* sentence) {
  const ids::ModeWindowIds& ids = window.ids;
  const bool show = !IsEmptyText(sentence);
  char* shown = rt::ReadTextProperty(ids.window, ids.statusLine, kPropertyText);
  const bool visible = rt::ReadProperty(ids.window, ids.statusStrip, kPropertyVisible) != 0;
  // Hidden before its text goes, its text in place before it shows.
  if (!show && visible) rt::WriteProperty(ids.window, ids.statusStrip, kPropertyVisible, 0);
  const bool changed = !TextsEqual(shown, sentence);
  if (changed) rt::WriteTextProperty(ids.window, ids.statusLine, kPropertyText, sentence);
  if (show && !visible) rt::WriteProperty(ids.window, ids.statusStrip, kPropertyVisible, 1);
  rt::Free(shown);
  // A window under the game shows its new sentence to no one: its taskbar
  // button flashes instead, without taking the focus. A game no longer found
  // covers nothing, though the window was under it at the last check.
  const bool covered = window.state.underGame.load() != 0 && IsWindowFound(window.state.gameWindow.load());
  if (show && changed && covered) FlashTaskbarButton(window);
}

}  // namespace

void FlashTaskbarButton(const ModeWindow& window) {
  rt::Core(kCoreFlashWindow, rt::WindowArg(window.ids.window, window.ids.windowUnit));
}

uint32_t SaidFact(uint32_t facts) { return facts & (~facts + 1); }  // the lowest bit set

// A switch, not a table of the sentences: a table would keep the texts'
// addresses in constant data, which application code may not (the builder
// refuses it; docs/architecture.md, "Rules for application code").
char* StatusSentence(uint32_t facts, int32_t scalePercent) {
  switch (SaidFact(facts)) {
    case kStatusNoGame: return Filled(ids::kStatusNoGame, kGameProcessName);
    case kStatusGameElevated: return Filled(ids::kStatusGameElevated, "");
    case kStatusGameProcessRefused: return Filled(ids::kStatusGameProcessRefused, "");
    case kStatusGameStretched: {
      char percent[16];
      PercentText(scalePercent, percent);
      return Filled(ids::kStatusGameStretched, percent);
    }
    case kStatusGameMaximised: return Filled(ids::kStatusGameMaximised, "");
    case kStatusGameFullScreen: return Filled(ids::kStatusGameFullScreen, "");
    case kStatusGameResized: return Filled(ids::kStatusGameResized, "");
    case kStatusArrowPicturesUnwritable:
    case kStatusLobbyPicturesUnwritable: return Filled(ids::kStatusPicturesUnwritable, "");
    case kStatusSettingsUnsaved: return Filled(ids::kStatusSettingsUnsaved, "");
    default: return NewEmptyText();
  }
}

void SetStatusFacts(const ModeWindow& window, uint32_t mask, uint32_t facts, int32_t scalePercent) {
  ModeState& state = window.state;
  bool changed = false;
  if (mask & kStatusGameStretched) changed = state.gameScalePercent.exchange(scalePercent) != scalePercent;
  uint32_t before = state.statusFacts.load();
  while (!state.statusFacts.compare_exchange_weak(before, (before & ~mask) | (facts & mask))) {
  }
  changed = changed || ((before ^ facts) & mask) != 0;
  if (!changed) return;
  state.statusChanges.fetch_add(1);
  ShowStatus(window);
}

// A writer that read the facts before another changed them may write after
// it: whoever sees the count of changes move since it began writes again.
void ShowStatus(const ModeWindow& window) {
  ModeState& state = window.state;
  for (;;) {
    const uint32_t changes = state.statusChanges.load();
    char* sentence = StatusSentence(state.statusFacts.load(), state.gameScalePercent.load());
    ShowSentence(window, sentence);
    rt::Free(sentence);
    if (state.statusChanges.load() == changes) return;
  }
}

}  // namespace velmora
