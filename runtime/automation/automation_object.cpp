#include "runtime/automation/automation_object.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "contract/plugin_identity.h"
#include "runtime/text_and_folders/executable_folder.h"
#include "runtime/text_and_folders/file_in_folder.h"

namespace velmora::runtime {
namespace {

std::atomic_ref<IDispatch*> Slot(void* holder) {
  return std::atomic_ref<IDispatch*>(*static_cast<IDispatch**>(holder));
}

// Creation needs COM on the calling thread. A thread that has not initialised
// COM joins the multithreaded apartment and stays in it: the object must stay
// usable after this call.
void EnsureComOnThisThread() {
  APTTYPE type;
  APTTYPEQUALIFIER qualifier;
  if (CoGetApartmentType(&type, &qualifier) == CO_E_NOTINITIALIZED) {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);  // S_FALSE / RPC_E_CHANGED_MODE are fine
  }
}

// The object always comes from the plug-in beside the executable, through its
// class factory, whatever file the registry names for the class: other
// programs register the same class with plug-ins of their own. The module
// stays loaded for the rest of the process, as COM keeps an in-process
// server loaded while its objects may live.
IDispatch* CreateFromPluginBesideExecutable() {
  const std::wstring folder = ExecutableFolder();
  if (folder.empty()) return nullptr;
  const std::wstring path = FileIn(folder, kPluginFileWide.text);
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) return nullptr;

  using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
  // Through a plain function pointer type: FARPROC has no real signature.
  auto getClassObject = reinterpret_cast<GetClassObject>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "DllGetClassObject")));
  IDispatch* object = nullptr;
  IClassFactory* factory = nullptr;
  if (getClassObject && SUCCEEDED(getClassObject(kDmsoftClsid, IID_IClassFactory,
                                                 reinterpret_cast<void**>(&factory)))) {
    if (FAILED(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object)))) {
      object = nullptr;
    }
    factory->Release();
  }
  if (!object) FreeLibrary(module);
  return object;
}

IDispatch* CreateAutomationObject() {
  EnsureComOnThisThread();
  return CreateFromPluginBesideExecutable();
}

}  // namespace

IDispatch* AcquireAutomationObject(void* holder) {
  auto slot = Slot(holder);
  if (IDispatch* current = slot.load(std::memory_order_acquire)) return current;
  IDispatch* created = CreateAutomationObject();
  if (!created) return nullptr;
  IDispatch* expected = nullptr;
  if (slot.compare_exchange_strong(expected, created, std::memory_order_acq_rel)) return created;
  created->Release();  // another thread filled the holder first; use its object
  return expected;
}

void ReleaseAutomationObject(void* holder) {
  if (IDispatch* object = Slot(holder).exchange(nullptr, std::memory_order_acq_rel)) {
    object->Release();
  }
}

}  // namespace velmora::runtime
