#include "plugin/class_registration.h"

#include <string_view>

#include "contract/plugin_identity.h"

namespace velmora::plugin {
namespace {

constexpr ClassesPlace kPlaces[] = {ClassesPlace::kUser, ClassesPlace::kMachine};

std::wstring TypeLibraryKey() { return std::wstring(L"TypeLib\\") + kPluginTypeLibraryIdWide; }
std::wstring TypeLibraryVersionKey() { return TypeLibraryKey() + L"\\" + kPluginTypeLibraryVersionWide; }
std::wstring TypeLibraryLanguageKey() { return TypeLibraryVersionKey() + L"\\0"; }

bool NamesOtherFile(RegistryPort& registry, const std::optional<std::wstring>& file,
                    const std::wstring& ourFile) {
  return file && !file->empty() && !registry.SameFile(*file, ourFile);
}

// A class identifier as text, letters in either case.
bool IsOurClassId(const std::wstring& text) {
  const std::wstring_view ours = kPluginClassIdWide;
  if (text.size() != ours.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i] >= L'a' && text[i] <= L'z' ? static_cast<wchar_t>(text[i] - L'a' + L'A') : text[i];
    if (c != ours[i]) return false;
  }
  return true;
}

// Another program's registration in a place: a file named as the class's
// in-process or local server or as its type library for this platform, or
// the ProgID given to another class.
bool TakenByOther(RegistryPort& registry, ClassesPlace place, const std::wstring& ourFile, bool win64) {
  const std::wstring clsid = ClassKey();
  for (const std::wstring& key : {clsid + L"\\InprocServer32", clsid + L"\\LocalServer32", TypeLibraryFileKey(win64)}) {
    if (NamesOtherFile(registry, registry.Read(place, key, L""), ourFile)) return true;
  }
  const std::optional<std::wstring> progIdClass =
      registry.Read(place, std::wstring(kPluginProgIdWide) + L"\\CLSID", L"");
  return progIdClass && !IsOurClassId(*progIdClass);
}

RegistryWrite WriteAll(RegistryPort& registry, ClassesPlace place, const std::wstring& ourFile, bool win64) {
  const std::wstring clsid = ClassKey();
  const std::wstring progId = kPluginProgIdWide;
  const struct {
    std::wstring key, name, text;
  } values[] = {
      {clsid, L"", kPluginClassNameWide},
      {clsid + L"\\InprocServer32", L"", ourFile},
      {clsid + L"\\InprocServer32", L"ThreadingModel", L"Both"},
      {clsid + L"\\ProgID", L"", progId},
      {clsid + L"\\TypeLib", L"", kPluginTypeLibraryIdWide},
      {clsid + L"\\Version", L"", kPluginTypeLibraryVersionWide},
      {progId, L"", kPluginClassNameWide},
      {progId + L"\\CLSID", L"", kPluginClassIdWide},
      {TypeLibraryVersionKey(), L"", L"dm"},
      {TypeLibraryFileKey(win64), L"", ourFile},
      {TypeLibraryVersionKey() + L"\\FLAGS", L"", L"0"},
  };
  for (const auto& value : values) {
    const RegistryWrite result = registry.Write(place, value.key, value.name, value.text);
    if (result != RegistryWrite::kDone) return result;
  }
  return RegistryWrite::kDone;
}

// Removes what names our file in one place. With `unfinished`, a class or
// type-library key that names no file counts as ours too: it is what a
// registration of ours left when its writing stopped half way.
bool RemoveOurs(RegistryPort& registry, ClassesPlace place, const std::wstring& ourFile, bool win64,
                bool unfinished) {
  bool removed = true;
  const std::wstring clsid = ClassKey();
  const std::optional<std::wstring> server = registry.Read(place, clsid + L"\\InprocServer32", L"");
  const bool classIsOurs = server ? registry.SameFile(*server, ourFile)
                                  : unfinished && !registry.Read(place, clsid + L"\\LocalServer32", L"");
  if (classIsOurs && registry.Exists(place, clsid)) {
    removed = registry.DeleteTree(place, clsid) && removed;
  }

  // The ProgID names only the class; it goes with the last registration of
  // the class in this place, whichever registry view held it.
  const std::wstring progId = kPluginProgIdWide;
  const std::optional<std::wstring> progIdClass = registry.Read(place, progId + L"\\CLSID", L"");
  const bool progIdIsOurs = progIdClass ? IsOurClassId(*progIdClass) : unfinished && registry.Exists(place, progId);
  if (classIsOurs && progIdIsOurs && !registry.Exists(place, clsid) && !registry.ClassInOtherView(place)) {
    removed = registry.DeleteTree(place, progId) && removed;
  }

  // The type library's entry for this platform, then what no other entry needs.
  const std::wstring fileKey = TypeLibraryFileKey(win64);
  const std::optional<std::wstring> library = registry.Read(place, fileKey, L"");
  const bool libraryIsOurs = library ? registry.SameFile(*library, ourFile) : unfinished;
  if (libraryIsOurs) {
    if (library) removed = registry.DeleteTree(place, fileKey) && removed;
    registry.DeleteIfEmpty(place, TypeLibraryLanguageKey());
    if (!registry.Exists(place, TypeLibraryLanguageKey()) && registry.Exists(place, TypeLibraryVersionKey())) {
      removed = registry.DeleteTree(place, TypeLibraryVersionKey()) && removed;
      registry.DeleteIfEmpty(place, TypeLibraryKey());
    }
  }
  return removed;
}

}  // namespace

std::wstring ClassKey() { return std::wstring(L"CLSID\\") + kPluginClassIdWide; }

std::wstring TypeLibraryFileKey(bool win64) {
  return TypeLibraryLanguageKey() + (win64 ? L"\\win64" : L"\\win32");
}

RegistrationResult RegisterOurClass(RegistryPort& registry, const std::wstring& ourFile, bool win64) {
  for (ClassesPlace place : kPlaces) {
    if (TakenByOther(registry, place, ourFile, win64)) return RegistrationResult::kTakenByOther;
  }
  for (ClassesPlace place : kPlaces) {  // per user first
    const RegistryWrite written = WriteAll(registry, place, ourFile, win64);
    if (written == RegistryWrite::kDone) return RegistrationResult::kRegistered;
    RemoveOurs(registry, place, ourFile, win64, /*unfinished=*/true);
    if (written == RegistryWrite::kFailed) return RegistrationResult::kFailed;
  }
  return RegistrationResult::kRefused;
}

RemovalResult UnregisterOurClass(RegistryPort& registry, const std::wstring& ourFile, bool win64) {
  bool removed = true;
  for (ClassesPlace place : kPlaces) {
    removed = RemoveOurs(registry, place, ourFile, win64, /*unfinished=*/false) && removed;
  }
  return removed ? RemovalResult::kRemoved : RemovalResult::kRefused;
}

}  // namespace velmora::plugin
