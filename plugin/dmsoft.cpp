#include "plugin/dmsoft.h"

#include <windows.h>

#include <new>

#include "plugin/dispatch_args.h"
#include "contract/plugin_identity.h"
#include "plugin/module.h"
#include "plugin/picture_search.h"
#include "plugin/screen_capture.h"

namespace velmora::plugin {

Dmsoft* Dmsoft::Create() {
  Dmsoft* object = new (std::nothrow) Dmsoft();
  if (!object) return nullptr;
  // Without the marshaler the object still works in its own apartment.
  CoCreateFreeThreadedMarshaler(static_cast<IDispatch*>(object), &object->freeThreadedMarshaler_);
  return object;
}

Dmsoft::LiveObjectCount::LiveObjectCount() { ObjectCreated(); }
Dmsoft::LiveObjectCount::~LiveObjectCount() { ObjectDestroyed(); }

Dmsoft::Dmsoft() : looks_([] { return std::make_unique<GdiScreenCapture>(); }) {}

Dmsoft::~Dmsoft() {
  if (freeThreadedMarshaler_) freeThreadedMarshaler_->Release();
}

HRESULT Dmsoft::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  if (IsEqualIID(iid, IID_IMarshal) && freeThreadedMarshaler_) {
    return freeThreadedMarshaler_->QueryInterface(iid, out);
  }
  return E_NOINTERFACE;
}

ULONG Dmsoft::AddRef() { return ++references_; }

ULONG Dmsoft::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT Dmsoft::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT Dmsoft::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return DISP_E_BADINDEX;
}

HRESULT Dmsoft::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids) return E_POINTER;
  if (count == 0) return S_OK;
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  if (!names[0]) return DISP_E_UNKNOWNNAME;
  for (const DmsoftMethod& method : kDmsoftMethods) {
    // Automation names are not case-sensitive.
    if (CompareStringOrdinal(names[0], -1, method.name, -1, TRUE) == CSTR_EQUAL) {
      ids[0] = method.id;
      return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;  // the methods have no named parameters
    }
  }
  return DISP_E_UNKNOWNNAME;
}

HRESULT Dmsoft::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                       EXCEPINFO*, UINT*) {
  const DmsoftMethod* method = DmsoftMethodById(id);
  if (!method) return DISP_E_MEMBERNOTFOUND;
  // Some clients call a method with a result as a property get.
  if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
  if (!params) return E_INVALIDARG;
  if (params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
  if (params->cArgs != method->argumentCount) return DISP_E_BADPARAMCOUNT;
  if (result) VariantInit(result);

  try {
    switch (id) {
      case kDispSetPictureFolder:
        SetPictureFolder(*params);
        return S_OK;
      case kDispPressKey:
        PressKey(*params);
        return S_OK;
      case kDispFindPictures: {
        const BSTR text = FindPictures(*params);
        if (!text) return E_OUTOFMEMORY;
        if (result) {
          result->vt = VT_BSTR;
          result->bstrVal = text;
        } else {
          SysFreeString(text);
        }
        return S_OK;
      }
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
  return DISP_E_MEMBERNOTFOUND;
}

void Dmsoft::SetPictureFolder(const DISPPARAMS& params) {
  TextArgument folder;
  if (!folder.Read(params, 0)) return;
  auto kept = std::make_shared<const std::wstring>(folder.View());
  std::lock_guard guard(folderLock_);
  folder_ = std::move(kept);
}

std::shared_ptr<const std::wstring> Dmsoft::PictureFolder() {
  std::lock_guard guard(folderLock_);
  return folder_;
}

BSTR Dmsoft::FindPictures(const DISPPARAMS& params) {
  PictureSearch search;
  TextArgument pictures;
  TextArgument tolerance;
  const bool valid = ArgumentAsLong(params, 0, search.left) &&
                     ArgumentAsLong(params, 1, search.top) &&
                     ArgumentAsLong(params, 2, search.right) &&
                     ArgumentAsLong(params, 3, search.bottom) &&
                     pictures.Read(params, 4) &&
                     tolerance.Read(params, 5) &&
                     ArgumentAsDouble(params, 6, search.similarity) &&
                     ArgumentAsLong(params, 7, search.direction);
  if (!valid) return SysAllocStringLen(L"", 0);
  search.pictures = pictures.View();
  search.tolerance = tolerance.View();
  const std::shared_ptr<const std::wstring> folder = PictureFolder();
  // 64-bit: the corners may be any values.
  const LookPool::Lease look = looks_.Take(int64_t{search.right} - search.left, int64_t{search.bottom} - search.top);
  const std::wstring& found = plugin::FindPictures(folder ? std::wstring_view(*folder) : std::wstring_view(),
                                                   search, {files_, pictures_, lastSearch_}, *look);
  return SysAllocStringLen(found.data(), static_cast<UINT>(found.size()));
}

void Dmsoft::PressKey(const DISPPARAMS& params) {
  long virtualKey = 0;
  if (ArgumentAsLong(params, 0, virtualKey)) keys_.Press(virtualKey);
}

}  // namespace velmora::plugin
