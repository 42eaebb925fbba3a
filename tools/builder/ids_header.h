// Writes the application's identifier header from the symbols the window
// descriptions name, so the identifiers are written once, in the forms.
#pragma once

#include <string>

#include "base/result.h"
#include "tools/builder/forms.h"

namespace velmora::builder {

// One struct per symbol type (fields in the order of its first window), one
// constant per window, one text constant per `set` value. Fails, naming both
// places, when two windows of one type name different fields.
base::Result<std::string> WriteIdsHeader(const FormSymbols& symbols);

}  // namespace velmora::builder
