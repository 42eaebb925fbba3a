// Shared pieces of the plug-in tests: the dm.dll beside the test program,
// calls of the object's methods, picture folders and the registration tool.
#pragma once

#include <windows.h>
#include <wrl/client.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velmora::plugin::testing {

using Microsoft::WRL::ComPtr;

std::wstring ExecutableFolder();
std::wstring PluginPath();  // dm.dll beside the test program

// dm.dll loaded by path, with its exports; unloaded (one reference) at the end.
class LoadedPlugin {
 public:
  LoadedPlugin();
  ~LoadedPlugin();
  LoadedPlugin(const LoadedPlugin&) = delete;
  LoadedPlugin& operator=(const LoadedPlugin&) = delete;

  bool Loaded() const { return module_ != nullptr; }
  // A new object through the plug-in's class factory (no registration needed).
  ComPtr<IDispatch> CreateObject() const;
  // S_OK when no object, factory or server lock of the plug-in is alive.
  HRESULT CanUnloadNow() const;
  HRESULT Register() const;
  HRESULT Unregister() const;

 private:
  HMODULE module_ = nullptr;
};

// The object's methods through IDispatch, with typed arguments.
void SetPictureFolder(IDispatch* object, const std::wstring& folder);
std::wstring FindPictures(IDispatch* object, long left, long top, long right, long bottom,
                          const std::wstring& pictures, const std::wstring& tolerance,
                          double similarity, long direction);
void PressKey(IDispatch* object, long virtualKey);

// A fresh folder in the temporary folder, removed with its files at the end.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::wstring& nameHint = L"velmora-dm-test");
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::wstring& Path() const { return path_; }
  std::wstring FilePath(const std::wstring& name) const { return path_ + L"\\" + name; }
  bool Write(const std::wstring& name, const std::vector<uint8_t>& bytes) const;

 private:
  std::wstring path_;
  mutable std::vector<std::wstring> files_;
};

// Runs the system's registration tool with the given arguments and returns
// its exit code (or -1 when it could not be started).
int RunRegsvr32(const std::wstring& arguments);

// A value of <root>\Software\Classes\<key> (HKEY_CURRENT_USER or
// HKEY_LOCAL_MACHINE), the default one without a name; empty when absent.
std::wstring ClassesValue(HKEY root, const std::wstring& key, const wchar_t* valueName = nullptr);
// Writes such a value as another program would, creating its keys.
void SetClassesValue(HKEY root, const std::wstring& key, const std::wstring& text);
// Removes <root>\Software\Classes\<key> with everything below it.
void DeleteClassesTree(HKEY root, const std::wstring& key);

// "index,x,y" records joined by "|", as the object reports them.
std::wstring Records(const std::vector<std::pair<int, POINT>>& matches);

}  // namespace velmora::plugin::testing
