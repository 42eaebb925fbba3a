/*
 * Gives the plug-in tests direct access to dm.dll from the test program's folder by calling its
 * exports without COM, looking each one up at call time. Method wrappers pack arguments into
 * variants for CallMethod and turn results into texts. A temporary folder makes a unique directory
 * and deletes only the files it wrote. Small helpers run regsvr32, read and write keys under
 * Software\Classes, and format match records the way searches report them.
 */
#include "tests/plugin-e2e/program/plugin_fixture.h"

#include <windows.h>

#include "contract/plugin_identity.h"
#include "runtime/automation/dispatch_call.h"

namespace velmora::plugin::testing {
namespace {

using runtime::CallMethod;
using win32::OwnedVariant;

void SetText(OwnedVariant& argument, const std::wstring& text) {
  argument.value.vt = VT_BSTR;
  // The length is passed, so the BSTR holds the text's exact size, embedded nulls included.
  argument.value.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

void SetLong(OwnedVariant& argument, long value) {
  argument.value.vt = VT_I4;
  argument.value.lVal = value;
}

template <typename Function>
Function Export(HMODULE module, const char* name) {
  // Returns null when the module did not load or lacks the export; callers turn that into E_FAIL
  // or an empty object. The cast goes through void(*)() to reach the function pointer type.
  return module ? reinterpret_cast<Function>(
                      reinterpret_cast<void (*)()>(GetProcAddress(module, name)))
                : nullptr;
}

using GetClassObjectFunction = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
using NoArgumentFunction = HRESULT(WINAPI*)();

}  // namespace

std::wstring ExecutableFolder() {
  wchar_t path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  std::wstring full(path, length);
  // Cuts at the last separator and drops it: C:\tests\run.exe gives C:\tests.
  return full.substr(0, full.find_last_of(L"\\/"));
}

std::wstring PluginPath() { return ExecutableFolder() + L"\\dm.dll"; }

// Loaded by full path; if the file is missing, module_ stays null.
LoadedPlugin::LoadedPlugin() : module_(LoadLibraryW(PluginPath().c_str())) {}

LoadedPlugin::~LoadedPlugin() {
  if (module_) FreeLibrary(module_);
}

ComPtr<IDispatch> LoadedPlugin::CreateObject() const {
  ComPtr<IDispatch> object;
  auto getClassObject = Export<GetClassObjectFunction>(module_, "DllGetClassObject");
  ComPtr<IClassFactory> factory;
  // Going straight to DllGetClassObject skips COM registration entirely; any failure leaves the
  // returned pointer empty.
  if (getClassObject &&
      SUCCEEDED(getClassObject(kDmsoftClsid, IID_IClassFactory, &factory))) {
    factory->CreateInstance(nullptr, IID_IDispatch, &object);
  }
  return object;
}

HRESULT LoadedPlugin::CanUnloadNow() const {
  auto function = Export<NoArgumentFunction>(module_, "DllCanUnloadNow");
  return function ? function() : E_FAIL;
}

HRESULT LoadedPlugin::Register() const {
  auto function = Export<NoArgumentFunction>(module_, "DllRegisterServer");
  return function ? function() : E_FAIL;
}

HRESULT LoadedPlugin::Unregister() const {
  auto function = Export<NoArgumentFunction>(module_, "DllUnregisterServer");
  return function ? function() : E_FAIL;
}

void SetPictureFolder(IDispatch* object, const std::wstring& folder) {
  OwnedVariant arguments[1];
  SetText(arguments[0], folder);
  CallMethod(object, L"SetPictureFolder", arguments, nullptr);
}

std::wstring FindPictures(IDispatch* object, long left, long top, long right, long bottom,
                          const std::wstring& pictures, const std::wstring& tolerance,
                          double similarity, long direction) {
  OwnedVariant arguments[8];
  SetLong(arguments[0], left);
  SetLong(arguments[1], top);
  SetLong(arguments[2], right);
  SetLong(arguments[3], bottom);
  SetText(arguments[4], pictures);
  SetText(arguments[5], tolerance);
  arguments[6].value.vt = VT_R8;
  arguments[6].value.dblVal = similarity;
  SetLong(arguments[7], direction);
  OwnedVariant result;
  // Distinct marker texts make a failed call or a non-text result fail expectations visibly,
  // instead of looking like no match.
  if (FAILED(CallMethod(object, L"FindPictures", arguments, &result.value))) return L"<failed>";
  if (result.value.vt != VT_BSTR) return L"<not a text>";
  return std::wstring(result.value.bstrVal, SysStringLen(result.value.bstrVal));
}

void PressKey(IDispatch* object, long virtualKey) {
  OwnedVariant arguments[1];
  SetLong(arguments[0], virtualKey);
  CallMethod(object, L"PressKey", arguments, nullptr);
}

TemporaryFolder::TemporaryFolder(const std::wstring& nameHint) {
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  std::wstring base(temp, length);
  // GetTempPathW ends the path with a backslash, which is removed before the name is added.
  if (!base.empty() && base.back() == L'\\') base.pop_back();
  // Names take the form hint-processid-attempt; if all 1000 are taken, path_ stays empty.
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    std::wstring candidate = base + L"\\" + nameHint + L"-" +
                             std::to_wstring(GetCurrentProcessId()) + L"-" +
                             std::to_wstring(attempt);
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = std::move(candidate);
      return;
    }
  }
}

TemporaryFolder::~TemporaryFolder() {
  // Only files made by Write are deleted; the directory removal fails if anything else is left in
  // it.
  for (const std::wstring& file : files_) DeleteFileW(file.c_str());
  if (!path_.empty()) RemoveDirectoryW(path_.c_str());
}

bool TemporaryFolder::Write(const std::wstring& name, const std::vector<uint8_t>& bytes) const {
  const std::wstring path = FilePath(name);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Recorded as soon as it is created, so even a file whose write fails is deleted later.
  files_.push_back(path);
  DWORD written = 0;
  const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  // A short write counts as failure.
  return ok && written == bytes.size();
}

int RunRegsvr32(const std::wstring& arguments) {
  std::wstring commandLine = L"regsvr32.exe " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    // Gives -1 when regsvr32 could not be started.
    return -1;
  }
  CloseHandle(process.hThread);
  // Waits at most a minute; a process still running then reports STILL_ACTIVE as its exit code.
  WaitForSingleObject(process.hProcess, 60000);
  DWORD exitCode = static_cast<DWORD>(-1);
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hProcess);
  return static_cast<int>(exitCode);
}

std::wstring ClassesValue(HKEY root, const std::wstring& key, const wchar_t* valueName) {
  wchar_t buffer[1024];
  DWORD size = sizeof(buffer);
  // The size is in bytes; a missing key, another value type, or a value too long for the
  // 1024-character buffer all give an empty text.
  if (RegGetValueW(root, (L"Software\\Classes\\" + key).c_str(), valueName, RRF_RT_REG_SZ, nullptr, buffer,
                   &size) != ERROR_SUCCESS) {
    return {};
  }
  return buffer;
}

void SetClassesValue(HKEY root, const std::wstring& key, const std::wstring& text) {
  // The byte count includes the terminating null.
  RegSetKeyValueW(root, (L"Software\\Classes\\" + key).c_str(), nullptr, REG_SZ, text.c_str(),
                  static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void DeleteClassesTree(HKEY root, const std::wstring& key) {
  RegDeleteTreeW(root, (L"Software\\Classes\\" + key).c_str());
}

// Joins "index,x,y" records with '|': {{1, {400, 160}}, {3, {510, 160}}} gives
// "1,400,160|3,510,160"; no matches give an empty text.
std::wstring Records(const std::vector<std::pair<int, POINT>>& matches) {
  std::wstring text;
  for (const auto& [index, point] : matches) {
    if (!text.empty()) text += L'|';
    text += std::to_wstring(index) + L',' + std::to_wstring(point.x) + L',' +
            std::to_wstring(point.y);
  }
  return text;
}

}  // namespace velmora::plugin::testing
