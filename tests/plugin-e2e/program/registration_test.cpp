// regsvr32 registers the class, its ProgID and its type library for the
// user and removes them again; another program's registration of the class,
// per user or machine-wide, is left as it was; our own machine-wide one (an
// earlier run as administrator) is removed with ours.
#include <windows.h>
#include <olectl.h>

#include <gtest/gtest.h>

#include "contract/plugin_identity.h"
#include "tests/plugin-e2e/program/plugin_fixture.h"

namespace velmora::plugin::testing {
namespace {

const std::wstring kClsidKey = std::wstring(L"CLSID\\") + kPluginClassIdWide;
const std::wstring kServerKey = kClsidKey + L"\\InprocServer32";
const std::wstring kProgIdClassKey = std::wstring(kPluginProgIdWide) + L"\\CLSID";
const std::wstring kTypeLibKey = std::wstring(L"TypeLib\\") + kPluginTypeLibraryIdWide + L"\\1.0";
#ifdef _WIN64
const std::wstring kTypeLibFileKey = kTypeLibKey + L"\\0\\win64";
#else
const std::wstring kTypeLibFileKey = kTypeLibKey + L"\\0\\win32";
#endif
const std::wstring kOtherFile = L"C:\\Program Files\\Other Tool\\dm.dll";

std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

void ExpectRegisteredIn(HKEY root, const std::wstring& file) {
  EXPECT_EQ(file, ClassesValue(root, kServerKey));
  EXPECT_EQ(L"Both", ClassesValue(root, kServerKey, L"ThreadingModel"));
  EXPECT_EQ(kPluginProgIdWide, ClassesValue(root, kClsidKey + L"\\ProgID"));
  EXPECT_EQ(kPluginTypeLibraryIdWide, ClassesValue(root, kClsidKey + L"\\TypeLib"));
  EXPECT_EQ(kPluginClassIdWide, ClassesValue(root, kProgIdClassKey));
  EXPECT_EQ(file, ClassesValue(root, kTypeLibFileKey));
}

void ExpectNothingIn(HKEY root) {
  EXPECT_EQ(L"", ClassesValue(root, kServerKey));
  EXPECT_EQ(L"", ClassesValue(root, kProgIdClassKey));
  EXPECT_EQ(L"", ClassesValue(root, kTypeLibFileKey));
}

class Registration : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plugin_.Loaded());
    Clear();
  }
  void TearDown() override { Clear(); }
  static void Clear() {
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      for (const std::wstring& key : {kClsidKey, std::wstring(kPluginProgIdWide), kTypeLibKey}) {
        DeleteClassesTree(root, key);
      }
    }
  }
  LoadedPlugin plugin_;
};

TEST_F(Registration, Regsvr32RegistersTheClassForTheUserAndRemovesItAgain) {
  const std::wstring plugin = PluginPath();
  ASSERT_EQ(0, RunRegsvr32(L"/s " + Quoted(plugin)));
  ExpectRegisteredIn(HKEY_CURRENT_USER, plugin);
  ExpectNothingIn(HKEY_LOCAL_MACHINE);

  ASSERT_EQ(0, RunRegsvr32(L"/u /s " + Quoted(plugin)));
  ExpectNothingIn(HKEY_CURRENT_USER);
  ExpectNothingIn(HKEY_LOCAL_MACHINE);
}

TEST_F(Registration, RegisteringTwiceAndUnregisteringTwiceBothSucceed) {
  EXPECT_HRESULT_SUCCEEDED(plugin_.Register());
  EXPECT_HRESULT_SUCCEEDED(plugin_.Register());
  ExpectRegisteredIn(HKEY_CURRENT_USER, PluginPath());
  EXPECT_HRESULT_SUCCEEDED(plugin_.Unregister());
  EXPECT_HRESULT_SUCCEEDED(plugin_.Unregister());  // nothing left to remove is no failure
  ExpectNothingIn(HKEY_CURRENT_USER);
}

TEST_F(Registration, AnotherProgramsRegistrationIsLeftAsItWas) {
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    SCOPED_TRACE(root == HKEY_LOCAL_MACHINE ? "machine-wide" : "per user");
    Clear();
    SetClassesValue(root, kServerKey, kOtherFile);
    SetClassesValue(root, kProgIdClassKey, kPluginClassIdWide);
    SetClassesValue(root, kTypeLibFileKey, kOtherFile);

    auto expectAsTheOtherProgramWroteIt = [&] {
      EXPECT_EQ(kOtherFile, ClassesValue(root, kServerKey));
      EXPECT_EQ(L"", ClassesValue(root, kServerKey, L"ThreadingModel"));
      EXPECT_EQ(kPluginClassIdWide, ClassesValue(root, kProgIdClassKey));
      EXPECT_EQ(kOtherFile, ClassesValue(root, kTypeLibFileKey));
    };
    EXPECT_EQ(SELFREG_E_CLASS, plugin_.Register());
    EXPECT_NE(0, RunRegsvr32(L"/s " + Quoted(PluginPath()))) << "regsvr32 says the registration failed";
    expectAsTheOtherProgramWroteIt();
    ExpectNothingIn(root == HKEY_LOCAL_MACHINE ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE);

    EXPECT_HRESULT_SUCCEEDED(plugin_.Unregister());
    expectAsTheOtherProgramWroteIt();
  }
}

TEST_F(Registration, OurMachineWideRegistrationIsKeptThenRemovedWithOurs) {
  SetClassesValue(HKEY_LOCAL_MACHINE, kServerKey, PluginPath());
  SetClassesValue(HKEY_LOCAL_MACHINE, kProgIdClassKey, kPluginClassIdWide);
  SetClassesValue(HKEY_LOCAL_MACHINE, kTypeLibFileKey, PluginPath());
  ASSERT_HRESULT_SUCCEEDED(plugin_.Register());
  ExpectRegisteredIn(HKEY_CURRENT_USER, PluginPath());
  EXPECT_EQ(PluginPath(), ClassesValue(HKEY_LOCAL_MACHINE, kServerKey));

  ASSERT_HRESULT_SUCCEEDED(plugin_.Unregister());
  ExpectNothingIn(HKEY_CURRENT_USER);
  ExpectNothingIn(HKEY_LOCAL_MACHINE);
}

TEST(ClassFactory, RefusesOtherClassesAndAggregation) {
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
