// Identity of the automation plug-in as the application image records it in
// its support-library list. The image writer, the plug-in (its class and
// registration) and the runtime (which creates the object and registers the
// file) all take it from here; the wide texts the Windows side needs are
// derived from the same characters at compile time.
#pragma once

#include <cstddef>

namespace velmora::image {

inline constexpr char kPluginFile[] = "dm.dll";
inline constexpr char kPluginClassName[] = "dmsoft";
inline constexpr char kPluginClassId[] = "{26037A0E-7CBD-4FFF-9C63-56F2D0770214}";
inline constexpr char kPluginTypeLibraryId[] = "{84288AAD-BA02-4EF2-85EC-3FAD4D11354D}";
inline constexpr char kPluginTypeLibraryVersion[] = "1.0";

template <size_t N>
struct WideText {
  wchar_t text[N];
};

// An ASCII text as a wide one, character for character.
template <size_t N>
constexpr WideText<N> Widen(const char (&narrow)[N]) {
  WideText<N> wide{};
  for (size_t i = 0; i < N; ++i) wide.text[i] = static_cast<wchar_t>(narrow[i]);
  return wide;
}

inline constexpr auto kPluginFileWide = Widen(kPluginFile);

}  // namespace velmora::image
