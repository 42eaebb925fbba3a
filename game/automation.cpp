/*
 * Wraps the automation object's picture search and key press, each on the mode state's own object.
 * PicturePresent builds on FindPictures and releases the text it returns.
 */
#include "game/automation.h"

#include "platform/heap_text.h"
#include "platform/runtime.h"

namespace velmora {

char* FindPictures(const ModeState& state, const ScreenRect& rect, const char* pictures) {
  // "000000", 0.5, 0: exact colours, half the compared pixels, rows top to
  // bottom; why these, see the header.
  const int64_t text = rt::Library(kLibraryAutomation, kAutomationFindPictures, rt::HolderArg(state.automation),
                                   rt::IntArg(rect.left), rt::IntArg(rect.top), rt::IntArg(rect.right),
                                   rt::IntArg(rect.bottom), rt::TextArg(pictures), rt::TextArg("000000"),
                                   rt::DoubleArg(0.5), rt::IntArg(0));
  return rt::TextResult(text);
}

bool PicturePresent(const ModeState& state, const ScreenRect& rect, const char* pictures) {
  // The match text is freed after the test, whether or not anything matched; a null or empty text
  // counts as no match.
  char* found = FindPictures(state, rect, pictures);
  const bool present = !IsEmptyText(found);
  rt::Free(found);
  return present;
}

void PressKey(const ModeState& state, int32_t virtualKey) {
  rt::Library(kLibraryAutomation, kAutomationPressKey, rt::HolderArg(state.automation), rt::IntArg(virtualKey));
}

}  // namespace velmora
