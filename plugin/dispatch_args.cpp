#include "plugin/dispatch_args.h"

#include <windows.h>

#include <cmath>

#include "win32/variant.h"

namespace velmora::plugin {
namespace {

using win32::OwnedVariant;

// Coerces the argument into `converted`; by-reference arguments are read
// through their reference.
bool Coerce(const DISPPARAMS& params, UINT position, VARTYPE type, OwnedVariant& converted) {
  if (!params.rgvarg || position >= params.cArgs) return false;
  VARIANT* source = &params.rgvarg[params.cArgs - 1 - position];
  return SUCCEEDED(VariantChangeType(&converted.value, source, 0, type)) &&
         converted.value.vt == type;
}

}  // namespace

bool ArgumentAsLong(const DISPPARAMS& params, UINT position, long& out) {
  OwnedVariant converted;
  if (!Coerce(params, position, VT_I4, converted)) return false;
  out = converted.value.lVal;
  return true;
}

bool ArgumentAsDouble(const DISPPARAMS& params, UINT position, double& out) {
  OwnedVariant converted;
  if (!Coerce(params, position, VT_R8, converted)) return false;
  if (std::isnan(converted.value.dblVal)) return false;
  out = converted.value.dblVal;
  return true;
}

bool TextArgument::Read(const DISPPARAMS& params, UINT position) {
  text_ = {};
  VariantClear(&converted_.value);
  if (!params.rgvarg || position >= params.cArgs) return false;
  const VARIANT& source = params.rgvarg[params.cArgs - 1 - position];
  BSTR text = nullptr;
  if (source.vt == VT_BSTR) {
    text = source.bstrVal;
  } else if (source.vt == (VT_BSTR | VT_BYREF) && source.pbstrVal) {
    text = *source.pbstrVal;
  } else if (Coerce(params, position, VT_BSTR, converted_)) {
    text = converted_.value.bstrVal;
  } else {
    return false;
  }
  if (text) text_ = {text, SysStringLen(text)};  // a null string is the empty text
  return true;
}

}  // namespace velmora::plugin
