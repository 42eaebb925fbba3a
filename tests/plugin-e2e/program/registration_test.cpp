// regsvr32 registers the class under its CLSID and ProgID; the object can be
// created both ways; "regsvr32 /u" removes all of it again.
#include <windows.h>

#include <gtest/gtest.h>

#include "contract/plugin_identity.h"
#include "tests/plugin-e2e/program/plugin_fixture.h"

namespace velmora::plugin::testing {
namespace {

const std::wstring kClsidKey = std::wstring(L"CLSID\\") + kPluginClassIdWide;
const std::wstring kTypeLibKey = std::wstring(L"TypeLib\\") + kPluginTypeLibraryIdWide + L"\\1.0";

std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

HRESULT CreateByClsid(const CLSID& clsid, ComPtr<IDispatch>& object) {
  return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &object);
}

TEST(Registration, Regsvr32RegistersTheClassAndRemovesItAgain) {
  const std::wstring plugin = PluginPath();
  RunRegsvr32(L"/u /s " + Quoted(plugin));
  ASSERT_EQ(0, RunRegsvr32(L"/s " + Quoted(plugin)));

  EXPECT_EQ(plugin, ClassesRootValue(kClsidKey + L"\\InprocServer32"));
  EXPECT_EQ(L"Both", ClassesRootValue(kClsidKey + L"\\InprocServer32", L"ThreadingModel"));
  EXPECT_EQ(kPluginProgIdWide, ClassesRootValue(kClsidKey + L"\\ProgID"));
  EXPECT_EQ(kPluginTypeLibraryIdWide, ClassesRootValue(kClsidKey + L"\\TypeLib"));
  EXPECT_EQ(kPluginClassIdWide, ClassesRootValue(std::wstring(kPluginProgIdWide) + L"\\CLSID"));
#ifdef _WIN64
  EXPECT_EQ(plugin, ClassesRootValue(kTypeLibKey + L"\\0\\win64"));
#else
  EXPECT_EQ(plugin, ClassesRootValue(kTypeLibKey + L"\\0\\win32"));
#endif

  CLSID fromProgId{};
  ASSERT_HRESULT_SUCCEEDED(CLSIDFromProgID(kPluginProgIdWide, &fromProgId));
  EXPECT_TRUE(IsEqualCLSID(fromProgId, kDmsoftClsid));
  for (const CLSID& clsid : {fromProgId, kDmsoftClsid}) {
    ComPtr<IDispatch> object;
    ASSERT_HRESULT_SUCCEEDED(CreateByClsid(clsid, object));
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR name = const_cast<LPOLESTR>(L"FindPictures");
    ASSERT_HRESULT_SUCCEEDED(object->GetIDsOfNames(IID_NULL, &name, 1, 0, &id));
    EXPECT_EQ(kDispFindPictures, id);
  }

  ASSERT_EQ(0, RunRegsvr32(L"/u /s " + Quoted(plugin)));
  EXPECT_EQ(L"", ClassesRootValue(kClsidKey + L"\\InprocServer32"));
  EXPECT_EQ(L"", ClassesRootValue(std::wstring(kPluginProgIdWide) + L"\\CLSID"));
  EXPECT_EQ(L"", ClassesRootValue(kTypeLibKey + L"\\0\\win64"));
  CLSID gone{};
  EXPECT_HRESULT_FAILED(CLSIDFromProgID(kPluginProgIdWide, &gone));
  ComPtr<IDispatch> object;
  EXPECT_EQ(REGDB_E_CLASSNOTREG, CreateByClsid(kDmsoftClsid, object));
}

TEST(Registration, RegisteringTwiceAndUnregisteringTwiceBothSucceed) {
  LoadedPlugin plugin;
  ASSERT_TRUE(plugin.Loaded());
  EXPECT_HRESULT_SUCCEEDED(plugin.Register());
  EXPECT_HRESULT_SUCCEEDED(plugin.Register());
  EXPECT_EQ(PluginPath(), ClassesRootValue(kClsidKey + L"\\InprocServer32"));
  EXPECT_HRESULT_SUCCEEDED(plugin.Unregister());
  EXPECT_HRESULT_SUCCEEDED(plugin.Unregister());  // nothing left to remove is no failure
  EXPECT_EQ(L"", ClassesRootValue(kClsidKey + L"\\InprocServer32"));
}

// A registration in the per-user classes, as a run without elevation leaves it.
void WritePerUserRegistration(const std::wstring& dllPath) {
  const std::wstring key = L"Software\\Classes\\" + kClsidKey + L"\\InprocServer32";
  RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), nullptr, REG_SZ, dllPath.c_str(),
                  static_cast<DWORD>((dllPath.size() + 1) * sizeof(wchar_t)));
  const std::wstring progId = std::wstring(L"Software\\Classes\\") + kPluginProgIdWide + L"\\CLSID";
  RegSetKeyValueW(HKEY_CURRENT_USER, progId.c_str(), nullptr, REG_SZ, kPluginClassIdWide,
                  static_cast<DWORD>(sizeof(kPluginClassIdWide)));
}

bool PerUserKeyExists(const std::wstring& key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, (L"Software\\Classes\\" + key).c_str(), 0, KEY_READ,
                    &opened) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(opened);
  return true;
}

TEST(Registration, PerUserRegistrationNeverHidesTheMachineWideOneAndIsRemovedToo) {
  LoadedPlugin plugin;
  ASSERT_TRUE(plugin.Loaded());

  WritePerUserRegistration(L"C:\\old place\\dm.dll");
  ASSERT_TRUE(PerUserKeyExists(kClsidKey));
  ASSERT_HRESULT_SUCCEEDED(plugin.Register());
  EXPECT_FALSE(PerUserKeyExists(kClsidKey));
  EXPECT_FALSE(PerUserKeyExists(kPluginProgIdWide));
  EXPECT_EQ(PluginPath(), ClassesRootValue(kClsidKey + L"\\InprocServer32"));

  WritePerUserRegistration(PluginPath());
  ASSERT_HRESULT_SUCCEEDED(plugin.Unregister());
  EXPECT_FALSE(PerUserKeyExists(kClsidKey));
  EXPECT_FALSE(PerUserKeyExists(kPluginProgIdWide));
  EXPECT_EQ(L"", ClassesRootValue(kClsidKey + L"\\InprocServer32"));
}

TEST(Registration, ClassFactoryRefusesOtherClassesAndAggregation) {
  LoadedPlugin plugin;
  ASSERT_TRUE(plugin.Loaded());
  using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
  auto getClassObject = reinterpret_cast<GetClassObject>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(PluginPath().c_str()), "DllGetClassObject")));
  ASSERT_NE(nullptr, getClassObject);

  ComPtr<IClassFactory> factory;
  EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, getClassObject(kDmTypeLibId, IID_IClassFactory, &factory));
  ASSERT_HRESULT_SUCCEEDED(getClassObject(kDmsoftClsid, IID_IClassFactory, &factory));
  EXPECT_EQ(S_FALSE, plugin.CanUnloadNow());  // a held factory keeps the server loaded

  ComPtr<IUnknown> outer;
  ASSERT_HRESULT_SUCCEEDED(factory.As(&outer));
  ComPtr<IUnknown> aggregated;
  EXPECT_EQ(CLASS_E_NOAGGREGATION, factory->CreateInstance(outer.Get(), IID_IUnknown, &aggregated));
  outer.Reset();
  factory.Reset();
  EXPECT_EQ(S_OK, plugin.CanUnloadNow());
}

}  // namespace
}  // namespace velmora::plugin::testing
