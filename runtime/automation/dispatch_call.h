// Calls a method of an IDispatch object by name, with arguments in call order.
#pragma once

#include <windows.h>

#include <span>

#include "win32/variant.h"

namespace velmora::runtime {

// `result` may be null when the caller does not want it.
HRESULT CallMethod(IDispatch* object, const wchar_t* name, std::span<win32::OwnedVariant> arguments,
                   VARIANT* result);

}  // namespace velmora::runtime
