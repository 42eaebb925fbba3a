#include "plugin/registration.h"

#include <windows.h>
#include <olectl.h>

#include <string>

#include "contract/plugin_identity.h"
#include "win32/handles.h"

namespace velmora::plugin {
namespace {

constexpr wchar_t kClassesPath[] = L"Software\\Classes";

#ifdef _WIN64
constexpr wchar_t kTypeLibPlatform[] = L"win64";
#else
constexpr wchar_t kTypeLibPlatform[] = L"win32";
#endif

std::wstring ClsidKey() { return std::wstring(L"CLSID\\") + kPluginClassIdWide; }
std::wstring TypeLibKey() { return std::wstring(L"TypeLib\\") + kPluginTypeLibraryIdWide; }
std::wstring TypeLibVersionKey() { return TypeLibKey() + L"\\" + kPluginTypeLibraryVersionWide; }

bool ModulePath(HMODULE module, std::wstring& path) {
  path.assign(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return false;
    if (length < path.size()) {
      path.resize(length);
      return true;
    }
    if (path.size() >= 32768) return false;
    path.resize(path.size() * 2);
  }
}

// Writes one key with its default value and, when given, one named value.
LSTATUS WriteKey(HKEY classes, const std::wstring& subkey, const std::wstring& value,
                 const wchar_t* name = nullptr, const wchar_t* namedValue = nullptr) {
  HKEY raw = nullptr;
  LSTATUS status = RegCreateKeyExW(classes, subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                   KEY_SET_VALUE, nullptr, &raw, nullptr);
  if (status != ERROR_SUCCESS) return status;
  win32::OwnedKey key(raw);
  auto set = [&](const wchar_t* valueName, const std::wstring& text) {
    return RegSetValueExW(key.get(), valueName, 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  };
  status = set(nullptr, value);
  if (status == ERROR_SUCCESS && name) status = set(name, namedValue);
  return status;
}

LSTATUS WriteAll(HKEY classes, const std::wstring& modulePath) {
  const std::wstring clsid = ClsidKey();
  const std::wstring progId = kPluginProgIdWide;
  const struct {
    std::wstring key, value;
    const wchar_t* name;
    const wchar_t* namedValue;
  } entries[] = {
      {clsid, kPluginClassNameWide, nullptr, nullptr},
      {clsid + L"\\InprocServer32", modulePath, L"ThreadingModel", L"Both"},
      {clsid + L"\\ProgID", progId, nullptr, nullptr},
      {clsid + L"\\TypeLib", kPluginTypeLibraryIdWide, nullptr, nullptr},
      {clsid + L"\\Version", kPluginTypeLibraryVersionWide, nullptr, nullptr},
      {progId, kPluginClassNameWide, nullptr, nullptr},
      {progId + L"\\CLSID", kPluginClassIdWide, nullptr, nullptr},
      {TypeLibVersionKey(), L"dm", nullptr, nullptr},
      {TypeLibVersionKey() + L"\\0\\" + kTypeLibPlatform, modulePath, nullptr, nullptr},
      {TypeLibVersionKey() + L"\\FLAGS", L"0", nullptr, nullptr},
  };
  for (const auto& entry : entries) {
    const LSTATUS status = WriteKey(classes, entry.key, entry.value, entry.name, entry.namedValue);
    if (status != ERROR_SUCCESS) return status;
  }
  return ERROR_SUCCESS;
}

// Removes a key with everything below it; a key that is not there is fine.
LSTATUS DeleteTree(HKEY classes, const std::wstring& subkey) {
  const LSTATUS status = RegDeleteTreeW(classes, subkey.c_str());
  return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

LSTATUS RemoveAll(HKEY classes) {
  LSTATUS result = ERROR_SUCCESS;
  for (const std::wstring& key : {ClsidKey(), std::wstring(kPluginProgIdWide), TypeLibVersionKey()}) {
    const LSTATUS status = DeleteTree(classes, key);
    if (status != ERROR_SUCCESS) result = status;
  }
  // The library's own key goes only when no other version is registered under it.
  RegDeleteKeyW(classes, TypeLibKey().c_str());
  return result;
}

LSTATUS OpenClassesForWriting(HKEY root, win32::OwnedKey& classes) {
  HKEY raw = nullptr;
  const LSTATUS status =
      RegCreateKeyExW(root, kClassesPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_CREATE_SUB_KEY | KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &raw, nullptr);
  if (status == ERROR_SUCCESS) classes.reset(raw);
  return status;
}

// Reading access is enough here: each deletion asks for access to its own key,
// so a place the user may not change fails only if our keys are really there.
LSTATUS OpenClassesForRemoval(HKEY root, win32::OwnedKey& classes) {
  HKEY raw = nullptr;
  const LSTATUS status = RegOpenKeyExW(root, kClassesPath, 0, KEY_READ, &raw);
  if (status == ERROR_SUCCESS) classes.reset(raw);
  return status;
}

}  // namespace

HRESULT RegisterServer(HMODULE module) {
  std::wstring modulePath;
  if (!ModulePath(module, modulePath)) return SELFREG_E_CLASS;
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {  // machine-wide first
    win32::OwnedKey classes;
    LSTATUS status = OpenClassesForWriting(root, classes);
    if (status == ERROR_SUCCESS) status = WriteAll(classes.get(), modulePath);
    if (status == ERROR_SUCCESS) {
      // Windows prefers per-user classes: an older per-user registration
      // would hide the machine-wide one just written.
      win32::OwnedKey userClasses;
      if (root == HKEY_LOCAL_MACHINE &&
          OpenClassesForRemoval(HKEY_CURRENT_USER, userClasses) == ERROR_SUCCESS) {
        RemoveAll(userClasses.get());
      }
      return S_OK;
    }
    if (classes) RemoveAll(classes.get());  // leave no half registration behind
    if (status != ERROR_ACCESS_DENIED) return SELFREG_E_CLASS;
  }
  return SELFREG_E_CLASS;
}

HRESULT UnregisterServer() {
  HRESULT result = S_OK;
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    win32::OwnedKey classes;
    const LSTATUS status = OpenClassesForRemoval(root, classes);
    if (status == ERROR_FILE_NOT_FOUND) continue;
    if (status != ERROR_SUCCESS || RemoveAll(classes.get()) != ERROR_SUCCESS) {
      result = SELFREG_E_CLASS;
    }
  }
  return result;
}

}  // namespace velmora::plugin
