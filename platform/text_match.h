// Comparisons of GBK texts without heap copies: process names, window
// titles and classes (the game's lookup, the other copy's window), kept
// settings' values, the looks' search results, the status line's sentence.
#pragma once

namespace velmora {

// Equal whole texts after folding ASCII capitals to lower case; the two bytes
// of a GBK double-byte character are compared as they are (a trail byte may
// look like an ASCII capital). Null counts as the empty text.
bool EqualsIgnoringCase(const char* a, const char* b);

// Equal whole texts, letter case included.
bool TextsEqual(const char* a, const char* b);

// Whether `pattern` occurs in the title wrapped in single quotes ("'" +
// title + "'"), letter case included: a leading quote anchors the pattern at
// the title's start, a trailing one at its end.
bool QuotedTitleContains(const char* title, const char* pattern);

}  // namespace velmora
