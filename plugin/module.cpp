// Entry points of dm.dll: DllMain, DllGetClassObject, DllCanUnloadNow,
// DllRegisterServer and DllUnregisterServer.
#include "plugin/module.h"

#include <atomic>

#include "plugin/class_factory.h"
#include "contract/plugin_identity.h"
#include "plugin/key_press.h"
#include "plugin/registration.h"

namespace velmora::plugin {
namespace {

// The only mutable globals of the server: what COM needs to decide unloading.
HMODULE gModule = nullptr;
std::atomic<long> gObjects{0};
std::atomic<long> gLocks{0};

}  // namespace

void ObjectCreated() { ++gObjects; }
void ObjectDestroyed() { --gObjects; }
void LockServer() { ++gLocks; }
void UnlockServer() { --gLocks; }

}  // namespace velmora::plugin

using namespace velmora::plugin;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    gModule = instance;
    DisableThreadLibraryCalls(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    // At the process's end the release threads are gone: no key stays down.
    ReleaseHeldKeysAtExit();
  }
  return TRUE;
}

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualCLSID(clsid, velmora::kDmsoftClsid)) return CLASS_E_CLASSNOTAVAILABLE;
  return DmsoftClassFactory()->QueryInterface(iid, out);
}

extern "C" HRESULT WINAPI DllCanUnloadNow() {
  return gObjects.load() == 0 && gLocks.load() == 0 ? S_OK : S_FALSE;
}

extern "C" HRESULT WINAPI DllRegisterServer() { return RegisterServer(gModule); }

extern "C" HRESULT WINAPI DllUnregisterServer() { return UnregisterServer(gModule); }
