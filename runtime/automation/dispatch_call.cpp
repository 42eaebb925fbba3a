#include "runtime/automation/dispatch_call.h"

#include <windows.h>

#include <vector>

namespace velmora::runtime {

HRESULT CallMethod(IDispatch* object, const wchar_t* name, std::span<win32::OwnedVariant> arguments,
                   VARIANT* result) {
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;

  // Invoke takes the arguments last to first. The copies are shallow: the
  // caller's variants keep ownership of their values.
  std::vector<VARIANT> reversed(arguments.size());
  for (size_t i = 0; i < arguments.size(); ++i) {
    reversed[arguments.size() - 1 - i] = arguments[i].value;
  }
  DISPPARAMS params{};
  params.rgvarg = reversed.data();
  params.cArgs = static_cast<UINT>(reversed.size());
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result,
                        nullptr, nullptr);
}

}  // namespace velmora::runtime
