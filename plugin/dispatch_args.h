// Positional arguments of IDispatch::Invoke, coerced to the type a method
// wants with VariantChangeType. False when the argument is absent or cannot
// be coerced; the method then does nothing (or finds nothing).
#pragma once

#include <windows.h>

#include <string_view>

#include "win32/variant.h"

namespace velmora::plugin {

// `position` counts from the first argument of the call (Invoke receives them
// in reverse order).
bool ArgumentAsLong(const DISPPARAMS& params, UINT position, long& out);
bool ArgumentAsDouble(const DISPPARAMS& params, UINT position, double& out);

// A text argument, read without a copy when the caller passed a string
// (BSTR, or a reference to one): the view is then of the caller's own
// string, alive for the call. Any other type is converted into a string held
// here.
class TextArgument {
 public:
  // False when the argument is absent or cannot be converted.
  bool Read(const DISPPARAMS& params, UINT position);
  std::wstring_view View() const { return text_; }

 private:
  win32::OwnedVariant converted_;
  std::wstring_view text_;
};

}  // namespace velmora::plugin
