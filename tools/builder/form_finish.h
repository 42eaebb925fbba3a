// Finishing the windows read from every source: parents resolved, property
// blocks encoded, children listed, windows in identifier order; or the
// symbols and values the application code names.
#pragma once

#include <vector>

#include "app_image/form_segment.h"
#include "base/result.h"
#include "tools/builder/form_lines.h"
#include "tools/builder/form_words.h"
#include "tools/builder/forms.h"

namespace velmora::builder {

// The stored form. A `parent` names a control of the same window by its name
// or its identifier; fails naming the line of the unit whose parent is not one.
base::Result<form::Form> FinishForm(std::vector<PendingWindow> windows);

// The windows that carry a symbol, in source order, and the `set` values;
// fails when two windows name the same constant.
base::Result<FormSymbols> FinishSymbols(const std::vector<PendingWindow>& windows, const FormValues& values);

}  // namespace velmora::builder
