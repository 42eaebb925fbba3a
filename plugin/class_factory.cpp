#include "plugin/class_factory.h"

#include <new>

#include "plugin/dmsoft.h"
#include "plugin/module.h"

namespace velmora::plugin {
namespace {

class DmsoftFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
      *out = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    plugin::LockServer();
    return 2;
  }
  ULONG STDMETHODCALLTYPE Release() override {
    plugin::UnlockServer();
    return 1;
  }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    Dmsoft* object = Dmsoft::Create();
    if (!object) return E_OUTOFMEMORY;
    HRESULT hr = object->QueryInterface(iid, out);
    object->Release();  // drops the creation reference; the caller keeps its own
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock) {
      plugin::LockServer();
    } else {
      plugin::UnlockServer();
    }
    return S_OK;
  }
};

DmsoftFactory gFactory;  // stateless; its reference count lives in the server lock count

}  // namespace

IClassFactory* DmsoftClassFactory() { return &gFactory; }

}  // namespace velmora::plugin
