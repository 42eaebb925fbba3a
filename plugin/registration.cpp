/*
 * Puts the Win32 registry behind the RegistryPort that the class registration rules use, and finds
 * the module's own file path for them. Every key touched lies under Software\Classes of the
 * current user or of the machine. ClassInOtherView looks at the registry view of the other
 * bitness.
 */
#include "plugin/registration.h"

#include <windows.h>
#include <olectl.h>

#include <string>

#include "plugin/class_registration.h"
#include "win32/handles.h"

namespace velmora::plugin {
namespace {

#ifdef _WIN64
constexpr bool kWin64 = true;
// On 64-bit Windows the other view is the 32-bit one; kWin64 tells the rules which bitness this
// module is.
constexpr REGSAM kOtherView = KEY_WOW64_32KEY;
#else
constexpr bool kWin64 = false;
constexpr REGSAM kOtherView = KEY_WOW64_64KEY;  // ignored on 32-bit Windows: the same view
#endif

bool ModulePath(HMODULE module, std::wstring& path) {
  path.assign(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return false;
    // A length equal to the buffer size means the name was cut short, so only a shorter result is
    // complete.
    if (length < path.size()) {
      path.resize(length);
      return true;
    }
    // Doubling from 260 reaches 33280 after seven steps; once the buffer holds at least 32768
    // characters, a cut name is a failure rather than another retry.
    if (path.size() >= 32768) return false;
    path.resize(path.size() * 2);
  }
}

HKEY Root(ClassesPlace place) { return place == ClassesPlace::kUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

std::wstring UnderClasses(const std::wstring& key) { return L"Software\\Classes\\" + key; }

class SystemRegistry final : public RegistryPort {
 public:
  std::optional<std::wstring> Read(ClassesPlace place, const std::wstring& key, const std::wstring& name) override {
    const std::wstring path = UnderClasses(key);
    // An empty name stands for the key's default value, which the API reads through a null name.
    const wchar_t* valueName = name.empty() ? nullptr : name.c_str();
    // REG_EXPAND_SZ values come expanded, as REG_SZ.
    for (int attempt = 0; attempt < 4; ++attempt) {
      DWORD bytes = 0;
      if (RegGetValueW(Root(place), path.c_str(), valueName, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
          ERROR_SUCCESS) {
        return std::nullopt;
      }
      // One character more than the reported size, so the text always has room for a terminator.
      std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
      bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
      const LSTATUS status =
          RegGetValueW(Root(place), path.c_str(), valueName, RRF_RT_REG_SZ, nullptr, text.data(), &bytes);
      if (status == ERROR_MORE_DATA) continue;  // the value grew between the two calls
      if (status != ERROR_SUCCESS) return std::nullopt;
      // The size read back may count the terminator and trailing zeros; cutting at the first zero
      // keeps the text alone.
      text.resize(wcsnlen(text.c_str(), text.size()));
      return text;
    }
    // A value that keeps growing through all four attempts is reported as unreadable.
    return std::nullopt;
  }

  bool Exists(ClassesPlace place, const std::wstring& key) override {
    HKEY raw = nullptr;
    if (RegOpenKeyExW(Root(place), UnderClasses(key).c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS) return false;
    RegCloseKey(raw);
    return true;
  }

  RegistryWrite Write(ClassesPlace place, const std::wstring& key, const std::wstring& name,
                      const std::wstring& text) override {
    HKEY raw = nullptr;
    // Opens the key, or creates it together with any missing parents.
    LSTATUS status = RegCreateKeyExW(Root(place), UnderClasses(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_SET_VALUE, nullptr, &raw, nullptr);
    if (status == ERROR_SUCCESS) {
      // Owned, so the key is closed whatever RegSetValueExW returns.
      win32::OwnedKey opened(raw);
      status = RegSetValueExW(opened.get(), name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    if (status == ERROR_SUCCESS) return RegistryWrite::kDone;
    // Access denied is told apart from other errors as kRefused.
    return status == ERROR_ACCESS_DENIED ? RegistryWrite::kRefused : RegistryWrite::kFailed;
  }

  // Reading access to the classes is enough: each deletion asks for access to
  // its own key, so a place the user may not change fails only where a key
  // to delete is really there.
  bool DeleteTree(ClassesPlace place, const std::wstring& key) override {
    win32::OwnedKey classes;
    // Without a classes key to open, no key of ours can be there, so this counts as deleted.
    if (!OpenClasses(place, classes)) return true;
    const LSTATUS status = RegDeleteTreeW(classes.get(), key.c_str());
    // A key that is already gone counts as removed, so unregistering twice still succeeds.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
  }

  void DeleteIfEmpty(ClassesPlace place, const std::wstring& key) override {
    win32::OwnedKey classes;
    if (OpenClasses(place, classes)) RegDeleteKeyW(classes.get(), key.c_str());  // refused while it has subkeys
  }

  bool ClassInOtherView(ClassesPlace place) override {
    HKEY raw = nullptr;
    // Adding kOtherView opens the same path in the registry view of the other bitness.
    if (RegOpenKeyExW(Root(place), UnderClasses(ClassKey()).c_str(), 0, KEY_READ | kOtherView, &raw) !=
        ERROR_SUCCESS) {
      return false;
    }
    RegCloseKey(raw);
    return true;
  }

  bool SameFile(const std::wstring& a, const std::wstring& b) override {
    // Compares the two paths as text, ignoring case; they are not normalised first, so two
    // spellings of one file compare unequal.
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
  }

 private:
  static bool OpenClasses(ClassesPlace place, win32::OwnedKey& classes) {
    HKEY raw = nullptr;
    if (RegOpenKeyExW(Root(place), L"Software\\Classes", 0, KEY_READ, &raw) != ERROR_SUCCESS) return false;
    // Taken into the owner only after a successful open, so a failed open leaves it empty.
    classes.reset(raw);
    return true;
  }
};

}  // namespace

HRESULT RegisterServer(HMODULE module) {
  std::wstring modulePath;
  // Without the module's path, no value naming this file can be written, so nothing is tried.
  if (!ModulePath(module, modulePath)) return SELFREG_E_CLASS;
  SystemRegistry registry;
  // Every result other than kRegistered, a standing foreign registration included, becomes
  // SELFREG_E_CLASS.
  return RegisterOurClass(registry, modulePath, kWin64) == RegistrationResult::kRegistered ? S_OK
                                                                                           : SELFREG_E_CLASS;
}

HRESULT UnregisterServer(HMODULE module) {
  std::wstring modulePath;
  if (!ModulePath(module, modulePath)) return SELFREG_E_CLASS;
  SystemRegistry registry;
  return UnregisterOurClass(registry, modulePath, kWin64) == RemovalResult::kRemoved ? S_OK : SELFREG_E_CLASS;
}

}  // namespace velmora::plugin
