// Positional arguments of IDispatch::Invoke, coerced to the type a method
// wants with VariantChangeType. False when the argument is absent or cannot
// be coerced; the method then does nothing (or finds nothing).
#pragma once

#include <windows.h>

#include <string>

namespace velmora::plugin {

// `position` counts from the first argument of the call (Invoke receives them
// in reverse order).
bool ArgumentAsLong(const DISPPARAMS& params, UINT position, long& out);
bool ArgumentAsDouble(const DISPPARAMS& params, UINT position, double& out);
bool ArgumentAsText(const DISPPARAMS& params, UINT position, std::wstring& out);

}  // namespace velmora::plugin
