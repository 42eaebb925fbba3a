// A COM VARIANT owner, shared by the runtime's automation client, the
// plug-in and the plug-in's test program.
#pragma once

#include <windows.h>
#include <oleauto.h>

namespace velmora::win32 {

// A VARIANT that is initialised empty and cleared when it goes out of scope.
struct OwnedVariant {
  VARIANT value;
  OwnedVariant() { VariantInit(&value); }
  ~OwnedVariant() { VariantClear(&value); }
  OwnedVariant(const OwnedVariant&) = delete;
  OwnedVariant& operator=(const OwnedVariant&) = delete;
};

}  // namespace velmora::win32
