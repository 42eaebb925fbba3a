// The outcome of a builder step that yields nothing but success: done, or what
// went wrong. The builder's messages name the symbol, section or source line
// themselves, so their offset is left 0.
#pragma once

#include <string>
#include <utility>

#include "image/result.h"

namespace velmora::builder {

using Step = image::Result<bool>;

inline Step Done() { return Step::Ok(true); }
inline Step Failed(std::string what) { return Step::Fail(std::move(what), 0); }

}  // namespace velmora::builder
