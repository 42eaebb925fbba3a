// The image's symbol map: where each routine and global of the application
// lies, one line per symbol, "SEGMENT OFFSET NAME" (offset in hex, within the
// segment's memory) with " shared" appended for COMDAT definitions. The
// builder writes it next to the image for the tests that call the image's
// routines by name; it is not shipped.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "tools/builder/linker.h"

namespace velmora::builder {

std::string FormatSymbolMap(const std::vector<MappedSymbol>& symbols);

// Reads a map; a malformed line fails naming its number and text, at the
// line's offset in `text`.
base::Result<std::vector<MappedSymbol>> ParseSymbolMap(const std::string& text);

}  // namespace velmora::builder
