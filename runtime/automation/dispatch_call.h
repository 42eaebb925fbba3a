// Calls a method of an IDispatch object by name, with arguments in call order.
#pragma once

#include <windows.h>

#include <span>

namespace velmora::runtime {

// A VARIANT that is cleared when it goes out of scope.
struct OwnedVariant {
  VARIANT value;
  OwnedVariant() { VariantInit(&value); }
  ~OwnedVariant() { VariantClear(&value); }
  OwnedVariant(const OwnedVariant&) = delete;
  OwnedVariant& operator=(const OwnedVariant&) = delete;
};

// `result` may be null when the caller does not want it.
HRESULT CallMethod(IDispatch* object, const wchar_t* name, std::span<OwnedVariant> arguments,
                   VARIANT* result);

}  // namespace velmora::runtime
