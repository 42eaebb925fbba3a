// Identity of the automation plug-in: its file, class and type library as the
// application image records them in its support-library list, and the methods
// the plug-in serves and the runtime calls, with their argument counts. The
// image writer, the plug-in (its class, dispatch and registration) and the
// runtime (which creates the object, calls it and registers the file) all take
// it from here. The wide texts and GUIDs the Windows side needs are derived
// from the same characters at compile time.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#include <guiddef.h>
#endif

namespace velmora {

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

namespace plugin_identity_detail {

constexpr char kDllSuffix[] = ".dll";
constexpr size_t kFileStemLength = sizeof kPluginFile - sizeof kDllSuffix;

struct ProgIdText {
  char text[kFileStemLength + 1 + sizeof kPluginClassName];
};

// "<file name without .dll>.<class name>": the name scripts create the class
// by, which the plug-in registers.
constexpr ProgIdText MakeProgId() {
  for (size_t i = 0; i < sizeof kDllSuffix; ++i) {
    if (kPluginFile[kFileStemLength + i] != kDllSuffix[i]) throw "the plug-in's file does not end in .dll";  // a compile error
  }
  ProgIdText progId{};
  size_t at = 0;
  for (size_t i = 0; i < kFileStemLength; ++i) progId.text[at++] = kPluginFile[i];
  progId.text[at++] = '.';
  for (size_t i = 0; i < sizeof kPluginClassName; ++i) progId.text[at++] = kPluginClassName[i];
  return progId;
}

inline constexpr ProgIdText kProgId = MakeProgId();

}  // namespace plugin_identity_detail

inline constexpr const auto& kPluginProgId = plugin_identity_detail::kProgId.text;

namespace plugin_identity_detail {

inline constexpr auto kClassIdWide = Widen(kPluginClassId);
inline constexpr auto kTypeLibraryIdWide = Widen(kPluginTypeLibraryId);
inline constexpr auto kTypeLibraryVersionWide = Widen(kPluginTypeLibraryVersion);
inline constexpr auto kClassNameWide = Widen(kPluginClassName);
inline constexpr auto kProgIdWide = Widen(kPluginProgId);

constexpr uint32_t HexDigits(const char* text, size_t from, size_t count) {
  uint32_t value = 0;
  for (size_t i = from; i < from + count; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9' ? c - '0'
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : throw "not a hexadecimal digit";  // a compile error
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return value;
}

}  // namespace plugin_identity_detail

inline constexpr const auto& kPluginClassIdWide = plugin_identity_detail::kClassIdWide.text;
inline constexpr const auto& kPluginTypeLibraryIdWide = plugin_identity_detail::kTypeLibraryIdWide.text;
inline constexpr const auto& kPluginTypeLibraryVersionWide = plugin_identity_detail::kTypeLibraryVersionWide.text;
inline constexpr const auto& kPluginClassNameWide = plugin_identity_detail::kClassNameWide.text;
inline constexpr const auto& kPluginProgIdWide = plugin_identity_detail::kProgIdWide.text;

// A GUID's fields, laid out as the system's GUID structure.
struct GuidFields {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" as its fields.
constexpr GuidFields GuidOf(const char (&text)[39]) {
  using plugin_identity_detail::HexDigits;
  if (text[0] != '{' || text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-' ||
      text[37] != '}') {
    throw "not a braced GUID";  // a compile error
  }
  constexpr size_t kLastBytes[] = {20, 22, 25, 27, 29, 31, 33, 35};
  GuidFields guid{};
  guid.data1 = HexDigits(text, 1, 8);
  guid.data2 = static_cast<uint16_t>(HexDigits(text, 10, 4));
  guid.data3 = static_cast<uint16_t>(HexDigits(text, 15, 4));
  for (size_t i = 0; i < 8; ++i) guid.data4[i] = static_cast<uint8_t>(HexDigits(text, kLastBytes[i], 2));
  return guid;
}

inline constexpr GuidFields kPluginClassGuid = GuidOf(kPluginClassId);
inline constexpr GuidFields kPluginTypeLibraryGuid = GuidOf(kPluginTypeLibraryId);

// Dispatch identifiers of the methods, in the order GetIDsOfNames knows them.
enum DmsoftDispId : long {
  kDispSetPictureFolder = 1,
  kDispFindPictures = 2,
  kDispPressKey = 3,
};

// A method the plug-in serves: its automation name, dispatch identifier and
// the number of arguments a call passes (the plug-in refuses any other count;
// the runtime sizes its argument array by it).
struct DmsoftMethod {
  const wchar_t* name;
  DmsoftDispId id;
  unsigned argumentCount;
};
inline constexpr DmsoftMethod kSetPictureFolderMethod{L"SetPictureFolder", kDispSetPictureFolder, 1};
inline constexpr DmsoftMethod kFindPicturesMethod{L"FindPictures", kDispFindPictures, 8};
inline constexpr DmsoftMethod kPressKeyMethod{L"PressKey", kDispPressKey, 1};
inline constexpr DmsoftMethod kDmsoftMethods[] = {kSetPictureFolderMethod, kFindPicturesMethod, kPressKeyMethod};

// The method with dispatch identifier `id`, or null.
constexpr const DmsoftMethod* DmsoftMethodById(long id) {
  for (const DmsoftMethod& method : kDmsoftMethods) {
    if (method.id == id) return &method;
  }
  return nullptr;
}

#if defined(_WIN32)
constexpr GUID AsGuid(const GuidFields& fields) {
  return GUID{fields.data1, fields.data2, fields.data3,
              {fields.data4[0], fields.data4[1], fields.data4[2], fields.data4[3], fields.data4[4], fields.data4[5],
               fields.data4[6], fields.data4[7]}};
}
inline constexpr CLSID kDmsoftClsid = AsGuid(kPluginClassGuid);
inline constexpr GUID kDmTypeLibId = AsGuid(kPluginTypeLibraryGuid);
#endif

}  // namespace velmora
